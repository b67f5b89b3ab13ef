/*
 * Keeps one installed device factory and builds devices through it; null until one is installed.
 */
#include "sound/AudioDevice.hpp"

namespace Velk
{

namespace
{

AudioDevice::Factory gFactory = nullptr;

} // namespace

void AudioDevice::InstallFactory(Factory factory)
{
    gFactory = factory;
}

AudioDevice* AudioDevice::CreatePlatformDevice()
{
    return gFactory ? gFactory() : nullptr;
}

} // namespace Velk
