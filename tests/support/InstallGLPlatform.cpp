// Linked into the test executables that run on the gl platform library:
// installs it before the first test, as the runner does first thing, so that
// the engine under test reaches the same platform as in a game.
#include "platform/gl/GLPlatform.hpp"

#include <gtest/gtest.h>

namespace
{

class InstallGLPlatform : public testing::Environment
{
public:
    void SetUp() override { Velk::GL::InstallPlatform(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new InstallGLPlatform);

} // namespace
