// Process entry of the VelkBox runner: engine services in their order, the
// fatal hook, the options of the command line, and the runner's main
// function inside a last-resort handler. Any failure shows the report in an
// "Unhandled exception" box and ends the process with exit code 1.
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "runner/EngineServices.hpp"
#include "runner/VelkBoxMain.hpp"

#include <cstdio>
#include <cstring>
#include <exception>

#ifndef VELKBOX_VERSION
#define VELKBOX_VERSION "unknown"
#endif

namespace
{

[[noreturn]] void HostFatalHook(const char* report, void*)
{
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
               "  --help      show this text and exit\n"
               "  --version   show the version and exit\n"
               "\n"
               "Environment:\n"
               "  VELKBOX_NO_DIALOGS=1   never show message boxes; reports go to standard\n"
               "                         error only (automated runs)\n",
               stream);
}

// Returns -1 to go on, or the exit code to end with.
int HandleCommandLine(int argc, char** argv)
{
    const char* gameDirectory = nullptr;
    for (int i = 1; i < argc; ++i)
    {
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
    int early = HandleCommandLine(argc, argv);
    if (early >= 0)
        return early;

    Velk::CreateEngineServices();
    Velk::SetFatalHook(&HostFatalHook, nullptr);

    int result = 0;
    try
    {
        // The main function takes no options of its own.
        char commandLine[] = "VelkBox";
        char* arguments[] = {commandLine, nullptr};
        result = Velk::VelkBoxMain(1, arguments);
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
