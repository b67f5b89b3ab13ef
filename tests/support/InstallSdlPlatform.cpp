// Linked into the test executables that run on the sdl platform library:
// installs it before the first test, as the runner does first thing, so that
// the engine under test reaches the same platform as in a game.
#include "platform/sdl/SdlPlatform.hpp"

#include <gtest/gtest.h>

namespace
{

class InstallSdlPlatform : public testing::Environment
{
public:
    void SetUp() override { Velk::Sdl::InstallPlatform(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new InstallSdlPlatform);

} // namespace
