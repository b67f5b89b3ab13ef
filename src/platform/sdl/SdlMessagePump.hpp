// The one place that takes events from SDL's queue: each event becomes the
// window messages it means, handed to the application's policy in order.
// Events that mean nothing to the engine are taken and dropped.
#pragma once

#include "platform/sdl/WindowMessagePolicy.hpp"

namespace Velk::Sdl
{

enum PumpResult
{
    // The queue was empty; nothing was taken.
    PUMP_EMPTY,
    // One event was taken; its messages, if any, went to the policy.
    PUMP_DISPATCHED,
    // The process was asked to quit (SDL_QUIT, for example on SIGINT); the
    // policy is not told.
    PUMP_QUIT,
};

PumpResult PumpMessage(WindowMessagePolicy& policy);

} // namespace Velk::Sdl
