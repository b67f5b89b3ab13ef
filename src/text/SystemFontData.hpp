// The built-in system font: an image file and its description, generated
// by fontgen from DejaVu Sans when the program is built.
#pragma once

#include <cstddef>

namespace Velk
{

extern const unsigned char kSystemFontImage[];
extern const size_t kSystemFontImageSize;
extern const char kSystemFontDescription[];
extern const size_t kSystemFontDescriptionSize;

} // namespace Velk
