// Linked into the test executables that run on the posix platform library:
// installs it before the first test, as the runner does first thing, so that
// the engine under test reaches the same platform as in a game.
#include "platform/posix/PosixPlatform.hpp"

#include <gtest/gtest.h>

namespace
{

class InstallPosixPlatform : public testing::Environment
{
public:
    void SetUp() override { Velk::Posix::InstallPlatform(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new InstallPosixPlatform);

} // namespace
