// CPU time per second of mixed audio: 16 looped sources at 22,050, 44,100
// and 48,000 Hz in several groups, with every reverb bypassed and with two
// group reverbs on. Two measures:
//   offline  the mixer alone, mixing as fast as it can (no device);
//   device   the engine's whole sound path on SDL's audio device for a span
//            of wall time (SDL_AUDIODRIVER, e.g. disk to /dev/null), the
//            main thread updating the system every 10 ms; the process's CPU
//            time over the span, as for the LOVE peer in run.sh.
//
//   sound_bench DIR [SECONDS]     DIR holds source01.wav .. source16.wav
#include "files/BundleSystem.hpp"
#include "platform/posix/PosixPlatform.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "sound/AudioDevice.hpp"
#include "sound/SoundSystem.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velk;

namespace
{

double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts the 16 sources, looped, spread over four groups; with reverbs, the
// SFX and ambient groups get theirs.
bool StartSources(SoundSystem& sound, bool reverbs)
{
    const int groups[] = {SOUND_GROUP_SFX_SUB_0, SOUND_GROUP_SFX_SUB_1, SOUND_GROUP_AMBIENT_SUB_0,
                          SOUND_GROUP_UI_SUB_0};
    for (int i = 0; i < 16; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "source%02d.wav", i + 1);
        const uint32_t handle = sound.CreateSuspendedSound(groups[i % 4], name);
        if (!handle)
            return false;
        sound.LoopSound(handle, -1);
        sound.SetSoundVolume(handle, 0.1f, 0);
        sound.ResumeSound(handle, 0);
    }
    sound.SetReverbEnabled(SOUND_GROUP_SFX, reverbs);
    sound.SetReverbEnabled(SOUND_GROUP_AMBIENT, reverbs);
    return true;
}

void Offline(bool reverbs, double audioSeconds)
{
    SoundSystem sound(std::make_unique<OfflineAudioDevice>(48000));
    if (!StartSources(sound, reverbs))
        return;
    std::vector<float> buffer(1024 * 2);
    const int blocks = int(audioSeconds * 48000 / 1024);
    const double start = CpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        sound.Mix(buffer.data(), 1024);
        if (b % 4 == 0)
            sound.Update(4 * 1024 / 48000.0f);
    }
    const double cpu = CpuSeconds() - start;
    std::printf("engine=velk mode=offline reverbs=%d audio_s=%.1f cpu_s=%.4f "
                "cpu_per_audio_s=%.5f\n",
                reverbs ? 2 : 0, audioSeconds, cpu, cpu / audioSeconds);
}

void Device(bool reverbs, double wallSeconds)
{
    SoundSystem sound(std::unique_ptr<AudioDevice>(AudioDevice::CreatePlatformDevice()));
    if (!sound.IsEnabled() || !StartSources(sound, reverbs))
    {
        std::printf("engine=velk mode=device error=no-device\n");
        return;
    }
    const double startWall = WallSeconds();
    const double startCpu = CpuSeconds();
    double wall = 0;
    while ((wall = WallSeconds() - startWall) < wallSeconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sound.Update(0.01f);
    }
    const double cpu = CpuSeconds() - startCpu;
    std::printf("engine=velk mode=device reverbs=%d seconds=%.2f cpu_s=%.4f "
                "cpu_per_audio_s=%.5f\n",
                reverbs ? 2 : 0, wall, cpu, cpu / wall);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: sound_bench DIR [SECONDS]\n");
        return 2;
    }
    Posix::InstallPlatform();
    Sdl::InstallPlatform();
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    BundleSystem::GetInstance()->MountDirectory(argv[1]);
    for (bool reverbs : {false, true})
        Offline(reverbs, 60.0);
    for (bool reverbs : {false, true})
        Device(reverbs, seconds);
    return 0;
}
