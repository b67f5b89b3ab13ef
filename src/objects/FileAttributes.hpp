// Per-file attributes from the ".attributes" files of the game's data: each
// directory may hold one, listing entries "target "name" value" where the
// target is a file or directory beside it, or "*" for the directory itself.
// A file's attribute comes from the deepest entry read last whose path
// covers it, so a subdirectory overrides its parent and a file its
// directory. The texture manager asks for "PixelAccess" and "MipMaps".
//
// Built once at start-up, before any worker thread, and only read after.
#pragma once

#include <string>

namespace Velk
{

// Reads every ".attributes" file of the mounted bundles, replacing what was
// read before.
void BuildFileAttributes();
// The value for a plain file path such as "textures/Button.png", or "" when
// no entry covers it. Letter case and the extension do not matter.
std::string GetFileAttribute(const std::string& path, const std::string& name);
// Whether the value is "true" (in any letter case); `defaultValue` when no
// entry covers the path.
bool IsFileAttributeTrue(const std::string& path, const std::string& name, bool defaultValue);

} // namespace Velk
