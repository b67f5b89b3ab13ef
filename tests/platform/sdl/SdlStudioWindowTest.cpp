// Built as an executable named VelkStudio: the editor's render window stays
// hidden and as it was made, whatever resolution the game asks for.
#include "WindowTestSupport.hpp"
#include "core/Studio.hpp"

namespace
{

TEST_F(WindowTest, TheEditorsWindowStaysHiddenAndAsItWasMade)
{
    ASSERT_TRUE(Velk::IsStudio());
    GameRenderWindow& window = OpenWindow(800, 600, 0);
    EXPECT_TRUE(SDL_GetWindowFlags(Handle()) & SDL_WINDOW_HIDDEN);

    CaptureStderr();
    window.SetResolution(1024, 768, false);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(window.GetWidth(), 800);
    EXPECT_EQ(Size().x, 800);

    // Full screen is recorded; the window is left alone.
    CaptureStderr();
    window.SetResolution(1024, 768, true);
    GetCapturedStderr();
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_FALSE(SdlFullScreen());
    EXPECT_TRUE(SDL_GetWindowFlags(Handle()) & SDL_WINDOW_HIDDEN);
}

} // namespace
