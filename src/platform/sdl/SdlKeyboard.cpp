/*
 * Maps SDL key codes to classic virtual-key codes, and those codes to key names, which are the
 * keyboard's buttons. Key messages change the named button and queue down, repeat or up events,
 * while text bytes queue character events.
 */
#include "platform/sdl/SdlKeyboard.hpp"

#include "input/InputSystem.hpp"

#include <SDL.h>
#include <array>
#include <string>

namespace Velk::Sdl
{

namespace
{

// Key names by virtual-key code; codes without a name are ignored. The
// names ",", ";" and "=" sit at their characters' codes: 0x2C is the code
// of the print-screen key, and no key sends 0x3B or 0x3D (the comma key is
// "COMMA" at 0xBC).
const std::array<std::string, 256>& KeyNames()
{
    // Built once, on first use, by the lambda; every index it does not set holds an empty string.
    static const std::array<std::string, 256> names = []
    {
        std::array<std::string, 256> table;
        table[0x08] = "BACKSPACE";
        table[0x09] = "TAB";
        table[0x0D] = "RETURN";
        table[0x10] = "SHIFT";
        table[0x11] = "CONTROL";
        table[0x12] = "ALT";
        table[0x13] = "PAUSE";
        table[0x14] = "CAPITAL";
        table[0x1B] = "ESCAPE";
        table[0x20] = "SPACE";
        table[0x21] = "PAGE_UP";
        table[0x22] = "PAGE_DOWN";
        table[0x23] = "END";
        table[0x24] = "HOME";
        table[0x25] = "LEFT_ARROW";
        table[0x26] = "UP_ARROW";
        table[0x27] = "RIGHT_ARROW";
        table[0x28] = "DOWN_ARROW";
        table[0x2C] = ",";
        table[0x2D] = "INSERT";
        table[0x2E] = "DELETE";
        for (int digit = 0; digit <= 9; ++digit)
        {
            table[size_t(0x30 + digit)] = std::string(1, char('0' + digit));
            // One loop fills two rows: 0x30..0x39 for '0'..'9' and 0x60..0x69 for
            // NUMPAD_0..NUMPAD_9.
            table[size_t(0x60 + digit)] = "NUMPAD_" + std::to_string(digit);
        }
        table[0x3B] = ";";
        table[0x3D] = "=";
        // Letters sit at their uppercase ASCII codes, from 0x41 for A through 0x5A for Z.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            table[size_t(letter)] = std::string(1, letter);
        table[0x6A] = "NUMPAD_MULTIPLY";
        table[0x6B] = "NUMPAD_ADD";
        table[0x6D] = "NUMPAD_SUBTRACT";
        table[0x6E] = "NUMPAD_DECIMAL";
        table[0x6F] = "NUMPAD_DIVIDE";
        for (int key = 1; key <= 12; ++key)
            table[size_t(0x6F + key)] = "F" + std::to_string(key);
        table[0x90] = "NUM_LOCK";
        table[0x91] = "SCROLL_LOCK";
        table[0xBB] = "PLUS";
        table[0xBC] = "COMMA";
        table[0xBD] = "MINUS";
        table[0xBE] = "PERIOD";
        table[0xBF] = "/";
        table[0xC0] = "`";
        table[0xDB] = "[";
        table[0xDC] = "\\";
        table[0xDD] = "]";
        return table;
    }();
    return names;
}

} // namespace

Keyboard::Keyboard(int deviceIndex) : InputDevice(kKeyboardDeviceType, deviceIndex)
{
    // Each non-empty name gets one button, so unnamed codes never get a button.
    for (const std::string& name : KeyNames())
        if (!name.empty())
            AddButton(name);
}

const char* Keyboard::KeyName(int virtualKey)
{
    // The range check keeps the index inside the 256-entry table.
    if (virtualKey < 0 || virtualKey > 255)
        return "";
    return KeyNames()[size_t(virtualKey)].c_str();
}

int Keyboard::VirtualKeyOf(int32_t keyCode)
{
    // SDL's letter key codes are the lowercase characters, so SDLK_c maps to 'A' + 2, which is
    // 0x43.
    if (keyCode >= SDLK_a && keyCode <= SDLK_z)
        return 'A' + (keyCode - SDLK_a);
    // Digit key codes equal the characters '0'..'9', which are already the virtual-key codes
    // 0x30..0x39.
    if (keyCode >= SDLK_0 && keyCode <= SDLK_9)
        return keyCode;
    if (keyCode >= SDLK_F1 && keyCode <= SDLK_F12)
        return 0x70 + (keyCode - SDLK_F1);
    // Keypad 1..9 map to 0x61..0x69, and keypad 0 has its own case below.
    if (keyCode >= SDLK_KP_1 && keyCode <= SDLK_KP_9)
        return 0x61 + (keyCode - SDLK_KP_1);
    switch (keyCode)
    {
    case SDLK_BACKSPACE:
        return 0x08;
    case SDLK_TAB:
        return 0x09;
    case SDLK_RETURN:
    // Both Enter keys share 0x0D, so the keypad Enter presses RETURN.
    case SDLK_KP_ENTER:
        return 0x0D;
    // The left and right modifiers share one code and so one button, so releasing either side
    // releases it.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12;
    case SDLK_PAUSE:
        return 0x13;
    case SDLK_CAPSLOCK:
        return 0x14;
    case SDLK_ESCAPE:
        return 0x1B;
    case SDLK_SPACE:
        return 0x20;
    case SDLK_PAGEUP:
        return 0x21;
    case SDLK_PAGEDOWN:
        return 0x22;
    case SDLK_END:
        return 0x23;
    case SDLK_HOME:
        return 0x24;
    case SDLK_LEFT:
        return 0x25;
    case SDLK_UP:
        return 0x26;
    case SDLK_RIGHT:
        return 0x27;
    case SDLK_DOWN:
        return 0x28;
    case SDLK_PRINTSCREEN:
        return 0x2C;
    case SDLK_INSERT:
        return 0x2D;
    case SDLK_DELETE:
        return 0x2E;
    // Codes that have no name in the table, such as these, return a code but find no button.
    case SDLK_LGUI:
        return 0x5B;
    case SDLK_RGUI:
        return 0x5C;
    case SDLK_APPLICATION:
        return 0x5D;
    case SDLK_KP_0:
        return 0x60;
    case SDLK_KP_MULTIPLY:
        return 0x6A;
    case SDLK_KP_PLUS:
        return 0x6B;
    case SDLK_KP_MINUS:
        return 0x6D;
    case SDLK_KP_PERIOD:
        return 0x6E;
    case SDLK_KP_DIVIDE:
        return 0x6F;
    case SDLK_NUMLOCKCLEAR:
        return 0x90;
    case SDLK_SCROLLLOCK:
        return 0x91;
    case SDLK_SEMICOLON:
        return 0xBA;
    case SDLK_EQUALS:
        return 0xBB;
    case SDLK_COMMA:
        return 0xBC;
    case SDLK_MINUS:
        return 0xBD;
    case SDLK_PERIOD:
        return 0xBE;
    case SDLK_SLASH:
        return 0xBF;
    case SDLK_BACKQUOTE:
        return 0xC0;
    case SDLK_LEFTBRACKET:
        return 0xDB;
    case SDLK_BACKSLASH:
        return 0xDC;
    case SDLK_RIGHTBRACKET:
        return 0xDD;
    case SDLK_QUOTE:
        return 0xDE;
    default:
        // The code 0 has no name, so unmapped keys find no button and are left to other devices.
        return 0;
    }
}

bool Keyboard::HandleMessage(const WindowMessage& message)
{
    switch (message.type)
    {
    case WINDOW_MESSAGE_KEY_DOWN:
    case WINDOW_MESSAGE_KEY_UP:
    {
        InputButton* button = GetButton(KeyName(VirtualKeyOf(message.keyCode)));
        // If no button matches the key's name, the message is not the keyboard's.
        if (!button)
            return false;
        // A repeat sets the button down again and queues INPUT_BUTTON_REPEAT instead of
        // INPUT_BUTTON_DOWN.
        if (message.type == WINDOW_MESSAGE_KEY_UP)
            ChangeButton(*button, false, INPUT_BUTTON_UP);
        else
            ChangeButton(*button, true, message.repeat ? INPUT_BUTTON_REPEAT : INPUT_BUTTON_DOWN);
        return true;
    }
    case WINDOW_MESSAGE_CHARACTER:
        // A character belongs to no button, so its component name is empty.
        Queue(INPUT_CHARACTER, std::string(), message.character);
        return true;
    default:
        return false;
    }
}

} // namespace Velk::Sdl
