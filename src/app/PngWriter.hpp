// Saves 32-bit pixels (words 0xAARRGGBB, rows top first) as an RGBA PNG
// file on the local disk. False, with the reason in `error`, when the file
// cannot be written.
#pragma once

#include <cstdint>
#include <string>

namespace Velk
{

bool SavePng(const std::string& path, int width, int height, const uint32_t* pixels,
             std::string& error);

} // namespace Velk
