// Kinds of input events.
#pragma once

namespace Velk
{

enum InputEventType
{
    INPUT_UNKNOWN = 0,
    INPUT_BUTTON_DOWN = 1,
    INPUT_BUTTON_UP = 2,
    INPUT_BUTTON_REPEAT = 3,
    INPUT_CHARACTER = 4,
    INPUT_AXIS_CHANGE = 5,
};

} // namespace Velk
