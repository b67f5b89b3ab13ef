// Scenes drawn by the real GL renderer on the tests' Xvfb: a scene that
// draws into render target B, shown on screen by an image whose texture
// path is "#b", checked against a reference image; and scenes without area,
// which draw nothing at all.
#include "controls/Scene.hpp"
#include "files/BundleSystem.hpp"
#include "graphics/Image.hpp"
#include "objects/FileAttributes.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "render/ManagedTexture.hpp"
#include "render/TextureManager.hpp"
#include "scene/SceneFiles.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using Velk::Actor;

constexpr int TOLERANCE = 3;

std::string ControlDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/controls";
}

class SceneDraw : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        Velk::BundleSystem::GetInstance()->MountDirectory(ControlDataPath());
        Velk::BuildFileAttributes();
        scene.reset(Velk::CreateSceneFromFile("RenderTarget.scene"));
        scene->Update(0);
        offscreen = dynamic_cast<Velk::Scene*>(scene->FindChild("offscreen"));
        ASSERT_NE(offscreen, nullptr);
    }

    void TearDown() override
    {
        scene.reset();
        gRenderer->SetCurrentTexture(nullptr, 0);
        gRenderer->SetCurrentTexture(nullptr, 1);
        Velk::TextureManager::DestroyInstance();
        Velk::BundleSystem::GetInstance()->Unmount(ControlDataPath());
        Velk::BuildFileAttributes();
        GLRendererTest::TearDown();
    }

    // One frame as the main loop draws it.
    Image DrawScene()
    {
        scene->AcquireResources();
        Image image = RenderFrame(BLACK, [&] { scene->Render(); });
        scene->ReleaseResources();
        return image;
    }

    std::unique_ptr<Actor> scene;
    Velk::Scene* offscreen = nullptr;
};

// The scene (32 x 16: a red and green strip over a green square) fills the
// 256-pixel texture; the image draws it at 48 x 24 from (8, 24). Nothing of
// the scene reaches the screen where it lies itself, at the origin. The
// scene is transparent to input, which does not keep it from drawing.
TEST_F(SceneDraw, ASceneInRenderTargetBIsShownThroughItsTexturePath)
{
    ASSERT_TRUE(offscreen->GetTransparent());
    const Image image = DrawScene();
    const struct
    {
        int x, y;
        uint32_t color;
    } checks[] = {
        {20, 30, RED},   {44, 30, GREEN}, {26, 42, GREEN}, {12, 42, BLACK},
        {50, 44, BLACK}, {4, 4, BLACK},   {30, 12, BLACK}, {60, 60, BLACK},
    };
    for (const auto& check : checks)
        EXPECT_PIXEL_NEAR(image, check.x, check.y, check.color, TOLERANCE);
    EXPECT_TRUE(MatchesReference(image, "controls_render_target"));

    // The texture stands for the scene's size: an image of it defaults to
    // that size.
    Velk::ManagedTexture* texture = offscreen->GetRenderTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetKey(), "#b");
    EXPECT_FLOAT_EQ(texture->GetHorizontalScale(), 8.0f);
    EXPECT_FLOAT_EQ(texture->GetVerticalScale(), 16.0f);
    auto* shown = dynamic_cast<Velk::Image*>(scene->FindChild("shown"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDefaultSize(), Vector2(32.0f, 16.0f));

    // Without a target the scene draws where it lies.
    offscreen->SetRenderTarget(Velk::RENDER_TARGET_NONE);
    EXPECT_EQ(offscreen->GetRenderTexture(), nullptr);
    const Image direct = DrawScene();
    EXPECT_PIXEL_NEAR(direct, 4, 4, RED, TOLERANCE);
    EXPECT_PIXEL_NEAR(direct, 20, 4, GREEN, TOLERANCE);
    EXPECT_PIXEL_NEAR(direct, 12, 12, GREEN, TOLERANCE);
}

// A scene with a render target and no area draws nothing at all: not into
// the texture, not on screen.
TEST_F(SceneDraw, ASceneWithoutAreaDrawsNothing)
{
    for (const Vector2 size : {Vector2(0.0f, 10.0f), Vector2(10.0f, 0.0f), Vector2(-4.0f, 10.0f)})
    {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        offscreen->SetSize(size);
        offscreen->AcquireResources();
        int drawn = -1;
        const Image image = RenderFrame(BLACK,
                                        [&]
                                        {
                                            const int before = gRenderer->GetDrawCallCount();
                                            offscreen->Render();
                                            drawn = gRenderer->GetDrawCallCount() - before;
                                        });
        offscreen->ReleaseResources();
        EXPECT_EQ(drawn, 0);
        EXPECT_PIXEL_NEAR(image, 4, 4, BLACK, TOLERANCE);
    }
}

} // namespace
