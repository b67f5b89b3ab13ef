// The keyboard: one button per named key. Keys are named after the classic
// PC virtual-key table ("A", "RETURN", "NUMPAD_7", "F1", "SHIFT", ...), so
// games written against those names run unchanged; SDL's key codes are
// mapped onto it, both sides of SHIFT, CONTROL and ALT onto one button. Keys
// without a name make no button events, but the text they type still
// arrives as INPUT_CHARACTER events, one per byte of UTF-8. Repeats come
// from the system's auto-repeat.
#pragma once

#include "platform/sdl/SdlInputDevice.hpp"

#include <cstdint>

namespace Velk::Sdl
{

class Keyboard : public InputDevice
{
public:
    explicit Keyboard(int deviceIndex);

    bool HandleMessage(const WindowMessage& message) override;

    // The virtual-key code of an SDL key code; 0 when it has none.
    static int VirtualKeyOf(int32_t keyCode);
    // The name of a virtual-key code; "" when it has none (or is out of
    // 0..255).
    static const char* KeyName(int virtualKey);
};

} // namespace Velk::Sdl
