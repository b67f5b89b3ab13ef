// Saves that fail for real: a file-size limit that stops the writing part
// way, and processes killed while they save. The previous profile must stay
// loadable through all of them.
#include "ProfileTestSupport.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace Velk::Testing
{
namespace
{

// Runs body in a child process and returns its exit code, or 128 plus the
// signal that ended it.
template <class Body>
int RunInChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        int code = 100;
        try
        {
            code = body();
        }
        catch (...)
        {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProfileSaveLimit : public ProfileTest, public testing::WithParamInterface<rlim_t>
{
};

TEST_P(ProfileSaveLimit, SaveCutShortKeepsThePreviousProfile)
{
    ASSERT_EQ(Save("previous profile"), PROFILE_OK);
    const std::string data(65536, 'n');
    const rlim_t limit = GetParam();
    const int code = RunInChild(
        [&]
        {
            // Past the limit the kernel refuses the write (and would otherwise
            // end the process with SIGXFSZ).
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 2;
            if (Save(data) != PROFILE_NOACCESS)
                return 3;
            return profiles->GetLastError() == PROFILE_NOACCESS ? 0 : 4;
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    EXPECT_EQ(Load(), "previous profile");
    EXPECT_TRUE(Strays().empty());

    // Without the limit the same save goes through.
    EXPECT_EQ(Save(data), PROFILE_OK);
    EXPECT_EQ(Load(), data);
}

// Inside the header, right after it, one byte of data in, and most of the
// data in.
INSTANTIATE_TEST_SUITE_P(Limits, ProfileSaveLimit, testing::Values(4, 8, 9, 16384));

TEST_F(ProfileTest, ProcessKilledWhileSavingLeavesAWholeProfile)
{
    const std::string previous = "previous profile";
    ASSERT_EQ(Save(previous), PROFILE_OK);
    const auto previousSize = std::filesystem::file_size(ProfilePath());
    // Large enough that writing and flushing it takes a while.
    const std::string data(8 << 20, 'n');
    // The child has started to write once anything changes in the folder.
    auto saveStarted = [&]
    {
        std::error_code missing;
        return !Strays().empty() ||
               std::filesystem::file_size(ProfilePath(), missing) != previousSize;
    };
    int killedWhileSaving = 0;
    for (int attempt = 0; attempt < 10 && killedWhileSaving < 3; ++attempt)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            Save(data);
            ::_exit(0);
        }
        int status = 0;
        bool exited = false;
        while (!saveStarted() && !exited)
        {
            exited = ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (!exited)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        if (WIFSIGNALED(status))
            ++killedWhileSaving;

        EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
        const std::string loaded = Load();
        EXPECT_TRUE(loaded == previous || loaded == data)
            << "a profile of " << loaded.size() << " bytes";
        for (const std::string& name : Strays())
            std::filesystem::remove(std::filesystem::path(ProfilePath()).parent_path() / name);
        ASSERT_EQ(Save(previous), PROFILE_OK);
    }
    EXPECT_GE(killedWhileSaving, 1) << "no save was caught half way";
}

TEST_F(ProfileTest, LeftoverOfAKilledSaveDoesNotDisturbTheNext)
{
    ASSERT_EQ(Save("previous profile"), PROFILE_OK);
    // What a save killed half way by a process that no longer exists leaves.
    const std::string leftover = TestProfiles::GetTemporaryPath(ProfilePath(), 999999);
    WriteBytes(leftover, "\x01\x02\x03 half a profile");
    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    EXPECT_EQ(Load(), "previous profile");
    EXPECT_EQ(Save("next profile"), PROFILE_OK);
    EXPECT_EQ(Load(), "next profile");
}

} // namespace
} // namespace Velk::Testing
