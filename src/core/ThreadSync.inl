// Inline parts of ThreadSync.hpp.
#pragma once

#include "core/Platform.hpp"

namespace Velk::Detail
{

template <typename TryOnce>
void SpinUntil(TryOnce tryOnce)
{
    if (tryOnce())
        return;
    Platform::PauseProcessor();
    if (tryOnce())
        return;
    Platform::Sleep(0);
    while (!tryOnce())
        Platform::Sleep(1);
}

} // namespace Velk::Detail
