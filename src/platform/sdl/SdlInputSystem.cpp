/*
 * Owns the SDL devices and routes window messages to them. The constructor makes the keyboard,
 * mouse and virtual devices and starts SDL's controller subsystem. The message hook turns
 * controller plug messages into Gamepad devices and offers every other message to each device
 * until one takes it. Update makes the frame's device-list changes visible, sets the cursor grab
 * and runs the base update, which publishes only while the window is active.
 */
#include "platform/sdl/SdlInputSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Debug.hpp"
#include "core/StringUtils.hpp"
#include "platform/sdl/SdlGamepad.hpp"
#include "platform/sdl/SdlKeyboard.hpp"
#include "platform/sdl/SdlMouse.hpp"
#include "render/GameRenderWindow.hpp"

#include <SDL.h>

namespace Velk
{

namespace Sdl
{

namespace
{

constexpr int kMaxGamepads = 4;

} // namespace

InputSystem::InputSystem()
{
    CreateStandardDevices();
    // The first keyboard and mouse do not count as a change of the device list.
    deviceListChanged = false;
    CreateVirtualDevices();
    SetDeviceInputStatus(kKeyboardDeviceType, true);
    SetDeviceInputStatus(kMouseDeviceType, true);
    SetDeviceInputStatus(kGamepadDeviceType, true);
    // The controllers present now arrive as plug-in messages, like later ones.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        controllersStarted = true;
    else
        DebugWarning(Sprintf("Game controllers are not available: %s\n", SDL_GetError()));
}

InputSystem::~InputSystem()
{
    // The pads close their controllers: before the subsystem goes.
    for (auto& device : virtualDevices)
        device.reset();
    devices.clear();
    if (controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputSystem* InputSystem::GetIfAlive()
{
    // Assumes the singleton instance is of this SDL type.
    return IsAlive() ? static_cast<InputSystem*>(GetInstance()) : nullptr;
}

void InputSystem::CreateStandardDevices()
{
    if (!IsDeviceOfTypePlugged(kMouseDeviceType))
    {
        AddDevice(new Mouse(*this, 0));
        deviceListChanged = true;
    }
    if (!IsDeviceOfTypePlugged(kKeyboardDeviceType))
    {
        AddDevice(new Keyboard(0));
        deviceListChanged = true;
    }
}

void InputSystem::Update(bool publish)
{
    (void)publish;
    // Changes noted during message handling since the last frame become visible for exactly this
    // frame.
    deviceListChanged = deviceListChangePending;
    deviceListChangePending = false;
    if (gGameRenderWindow)
    {
        auto* window = static_cast<SDL_Window*>(gGameRenderWindow->GetHandle());
        // Grab is set only when it differs from the wanted state, so SDL is not called every
        // frame.
        const bool confine = appActive && GetActivePlayerCount() > 1;
        if (window && bool(SDL_GetWindowGrab(window)) != confine)
            SDL_SetWindowGrab(window, confine ? SDL_TRUE : SDL_FALSE);
    }
    CreateStandardDevices();
    // The caller's publish flag is ignored: events are published only while the window has the
    // focus.
    Velk::InputSystem::Update(appActive);
}

bool InputSystem::HandleWindowMessage(const WindowMessage& message)
{
    switch (message.type)
    {
    case WINDOW_MESSAGE_ACTIVATE:
        appActive = message.active;
        for (const auto& device : devices)
            if (auto* platformDevice = dynamic_cast<Sdl::InputDevice*>(device.get()))
                platformDevice->DiscardPending();
        return false;
    case WINDOW_MESSAGE_CONTROLLER_ADDED:
        AddGamepad(message.device);
        return true;
    case WINDOW_MESSAGE_CONTROLLER_REMOVED:
        RemoveGamepad(message.device);
        return true;
    default:
        break;
    }
    for (const auto& device : devices)
    {
        auto* platformDevice = dynamic_cast<Sdl::InputDevice*>(device.get());
        if (platformDevice && platformDevice->HandleMessage(message))
            return true;
    }
    return false;
}

void InputSystem::AddGamepad(int sdlDeviceIndex)
{
    // For an added controller SDL passes a device index, but the pad is keyed by the joystick
    // instance id, which removal and button messages also carry.
    const SDL_JoystickID instanceId = SDL_JoystickGetDeviceInstanceID(sdlDeviceIndex);
    for (const auto& device : devices)
    {
        const auto* pad = dynamic_cast<const Gamepad*>(device.get());
        // A controller that is already open is not added twice.
        if (pad && pad->GetInstanceId() == instanceId)
            return;
    }
    int index = 0;
    // The lowest free index wins: with pads at 0 and 2 the new one gets 1, and with 0..3 all taken
    // the controller is not even opened.
    while (index < kMaxGamepads && FindDevice(kGamepadDeviceType, index))
        ++index;
    if (index == kMaxGamepads)
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(sdlDeviceIndex);
    if (!controller)
    {
        DebugWarning(
            Sprintf("Cannot open game controller %d: %s\n", sdlDeviceIndex, SDL_GetError()));
        return;
    }
    AddDevice(new Gamepad(index, controller, instanceId));
    deviceListChangePending = true;
}

void InputSystem::RemoveGamepad(int32_t instanceId)
{
    for (const auto& device : devices)
    {
        auto* pad = dynamic_cast<Gamepad*>(device.get());
        if (pad && pad->GetInstanceId() == instanceId)
        {
            // The controller is closed before the device goes, and the loop stops at the first
            // match once it is removed.
            pad->Close();
            RemoveDevice(pad);
            deviceListChangePending = true;
            return;
        }
    }
}

} // namespace Sdl

} // namespace Velk
