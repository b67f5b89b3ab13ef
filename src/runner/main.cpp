// Process entry of the VelkBox runner: engine services in their order, the
// fatal hook, the options of the command line, and the runner's main
// function inside a last-resort handler. Any failure shows the report in an
// "Unhandled exception" box and ends the process with exit code 1.
#include "app/Application.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"
#include "core/Platform.hpp"
#include "core/Thread.hpp"
#include "files/BundleSystem.hpp"
#include "runner/EngineServices.hpp"
#include "runner/VelkBoxMain.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#ifndef VELKBOX_VERSION
#define VELKBOX_VERSION "unknown"
#endif

namespace
{

[[noreturn]] void HostFatalHook(const char* report, void*)
{
    // Bundles mounted for writing keep what was written before the failure.
    if (Velk::BundleSystem::IsAlive())
    {
        try
        {
            Velk::BundleSystem::GetInstance()->WriteDirectories();
        }
        catch (...)
        {
        }
    }
    Velk::Platform::ShowMessageBox(report, "Unhandled exception",
                                   Velk::Platform::MessageIcon::Error);
    Velk::Platform::TerminateProcess(1);
}

void PrintUsage(std::FILE* stream)
{
    std::fputs("Usage: VelkBox [GAME_DIR]\n"
               "Runs the game in GAME_DIR (default: the current directory): mounts its\n"
               "contents.dat and loose files and runs its Main.lua.\n"
               "\n"
               "Options:\n"
               "  --frames N           end the main loop after N frames\n"
               "  --screenshot FILE    save the last frame as a PNG file\n"
               "  --frame-times FILE   write every frame's time (milliseconds, one a line)\n"
               "                       to FILE at exit\n"
               "  --help               show this text and exit\n"
               "  --version            show the version and exit\n"
               "--frames and --screenshot are for automated runs: they also turn off\n"
               "message boxes.\n"
               "\n"
               "Environment:\n"
               "  VELKBOX_NO_DIALOGS=1   never show message boxes; reports go to standard\n"
               "                         error only (automated runs)\n",
               stream);
}

// A whole positive number of frames, or 0.
int ParseFrameCount(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > 1000000000)
        return 0;
    return int(value);
}

// A path named from where VelkBox was started, before it enters the game's
// directory.
std::string FromStartDirectory(const char* path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
        if (char* here = realpath(".", nullptr))
        {
            absolute = std::string(here) + "/" + absolute;
            std::free(here);
        }
    return absolute;
}

// Returns -1 to go on, or the exit code to end with.
int HandleCommandLine(int argc, char** argv)
{
    const char* gameDirectory = nullptr;
    int frames = 0;
    std::string screenshot;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--screenshot") == 0)
        {
            const bool isFrames = argv[i][2] == 'f';
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "VelkBox: %s needs a value\n", argv[i]);
                return 2;
            }
            const char* value = argv[++i];
            if (isFrames && (frames = ParseFrameCount(value)) == 0)
            {
                std::fprintf(stderr, "VelkBox: --frames needs a positive number, not '%s'\n",
                             value);
                return 2;
            }
            if (!isFrames)
                screenshot = FromStartDirectory(value);
            continue;
        }
        if (std::strcmp(argv[i], "--frame-times") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "VelkBox: %s needs a value\n", argv[i]);
                return 2;
            }
            Velk::Application::SetFrameTimesFile(FromStartDirectory(argv[++i]));
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("VelkBox %s\n", VELKBOX_VERSION);
            return 0;
        }
        if (argv[i][0] == '-' || gameDirectory)
        {
            std::fprintf(stderr, "VelkBox: unexpected argument '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
        gameDirectory = argv[i];
    }
    if (frames > 0 || !screenshot.empty())
    {
        setenv("VELKBOX_NO_DIALOGS", "1", 1);
        Velk::Application::SetFrameLimit(frames, screenshot);
    }
    if (gameDirectory && !Velk::Platform::ChangeDirectory(gameDirectory))
    {
        std::fprintf(stderr, "VelkBox: cannot enter the game directory '%s'\n", gameDirectory);
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    Velk::InstallPlatform();
    // The main heap comes first, once the platform can name the executable
    // (the leak tracking it starts asks). It becomes the default heap. On
    // 64-bit it takes the rest of the arena (as far as one heap may go)
    // instead of 300 MiB: every library in the process allocates from it,
    // and pages cost nothing until they are used.
    Velk::MemoryManager::CreateHeap(3, Velk::MemoryManager::GetArenaFreeSize(), "Common", 4,
                                    Velk::HEAP_MAY_SHRINK | Velk::HEAP_BEST_FIT | Velk::HEAP_QUIET,
                                    20);
    int early = HandleCommandLine(argc, argv);
    if (early >= 0)
        return early;

    Velk::CreateEngineServices();
    Velk::SetFatalHook(&HostFatalHook, nullptr);
    // Only remembered: Linux timers need no period. The main-thread object
    // and the processor-usage monitor come with the first engine thread.
    Velk::Thread::SetTimerResolution(8);

    int result = 0;
    try
    {
        // The main function takes no options of its own.
        char commandLine[] = "VelkBox";
        char* arguments[] = {commandLine, nullptr};
        result = Velk::VelkBoxMain(1, arguments);
        Velk::FinishEngineRun();
    }
    catch (const std::exception& exception)
    {
        HostFatalHook(exception.what(), nullptr);
    }
    catch (...)
    {
        Velk::Platform::ShowMessageBox("An unknown exception has occurred", "Unhandled exception",
                                       Velk::Platform::MessageIcon::Error);
        Velk::Platform::TerminateProcess(1);
    }
    return result;
}
