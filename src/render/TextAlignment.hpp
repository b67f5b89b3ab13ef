// Where text sits in its box, across and down.
#pragma once

namespace Velk
{

enum HorizontalAlignment
{
    ALIGN_HORIZONTAL_NONE = -1,
    ALIGN_HORIZONTAL_LEFT = 0,
    ALIGN_HORIZONTAL_CENTER = 1,
    ALIGN_HORIZONTAL_RIGHT = 2,
};

enum VerticalAlignment
{
    ALIGN_VERTICAL_NONE = -1,
    ALIGN_VERTICAL_TOP = 0,
    ALIGN_VERTICAL_CENTER = 1,
    ALIGN_VERTICAL_BOTTOM = 2,
};

} // namespace Velk
