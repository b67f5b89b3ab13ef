// libFuzzer target for the sound decoding path. Any bytes, taken as a sound
// file in the game's file space, are loaded as a sample and as a music
// stream by a sound system on an offline device and mixed for a while: each
// must either play or give handle 0 with the sound report, never crash,
// hang or leave a voice that does not end. Built with VELK_BUILD_FUZZERS
// (see README.md).
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "files/BundleSystem.hpp"
#include "platform/posix/PosixPlatform.hpp"
#include "sound/AudioDevice.hpp"
#include "sound/SoundSystem.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A report ends this input only, not the fuzzer.
[[noreturn]] void ThrowReport(const char* report, void*)
{
    throw Velk::Exception::Panic(report);
}

std::string gDirectory;

void Setup()
{
    Velk::SetFatalHook(&ThrowReport, nullptr);
    Velk::Posix::InstallPlatform();
    gDirectory =
        (std::filesystem::temp_directory_path() / ("velk-sound-fuzz-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(gDirectory);
    Velk::BundleSystem::GetInstance()->MountDirectory(gDirectory + "/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    static Velk::SoundSystem sound(std::make_unique<Velk::OfflineAudioDevice>(48000));

    {
        FILE* file = std::fopen((gDirectory + "/input.snd").c_str(), "wb");
        if (!file)
            return 0;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::vector<float> out(2 * 4096);
    for (bool streamed : {false, true})
    {
        const uint32_t handle =
            streamed ? sound.CreateSuspendedMusic(Velk::SOUND_GROUP_MUSIC, "input.snd")
                     : sound.CreateSuspendedSound(Velk::SOUND_GROUP_SFX, "input.snd");
        if (!handle)
            continue;
        sound.ResumeSound(handle, 0);
        // A few blocks, with a loop and a position read among them.
        sound.LoopSound(handle, 1);
        for (int i = 0; i < 8; ++i)
        {
            sound.Mix(out.data(), 4096);
            sound.Update(0.05f);
            (void)sound.GetPlayPosition(handle);
            (void)sound.GetSoundDuration(handle);
        }
        sound.ReleaseAllSoundResources();
        sound.Update(0.0f);
        // Nothing may play on once its sound is released.
        sound.Mix(out.data(), 256);
        for (int i = 0; i < 512; ++i)
            if (out[size_t(i)] != 0.0f)
                __builtin_trap();
    }
    return 0;
}
