// Linked into every test executable that opens windows: points SDL at the X
// server that the tests' Xvfb fixture started. The fixture writes its display
// into the file named by VELK_TEST_DISPLAY_FILE; without that variable the
// caller's own DISPLAY is used, so the tests also run by hand on a desktop.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

class DisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* file = std::getenv("VELK_TEST_DISPLAY_FILE");
        if (!file)
            return;
        std::ifstream state(file);
        std::string display;
        state >> display;
        ASSERT_FALSE(display.empty()) << "no display in " << file << "; is the Xvfb fixture up?";
        setenv("DISPLAY", display.c_str(), 1);
    }
};

[[maybe_unused]] testing::Environment* const displayEnvironment =
    testing::AddGlobalTestEnvironment(new DisplayEnvironment);

} // namespace
