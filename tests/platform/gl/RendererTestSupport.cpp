/*
 * Builds and tears down the renderer fixture: SetUp writes the window settings, then creates the
 * video system, the renderer and the window in that order and makes the window's context the
 * default. TearDown ends any open frame, drops the test's textures and shuts the renderer down
 * before deleting all three. RenderFrame wraps one frame and returns its back buffer.
 */
#include "RendererTestSupport.hpp"

void GLRendererTest::SetUp()
{
    Velk::VarManager& settings = *Velk::VarManager::GetInstance();
    settings.SetInteger("RenderWidth", WIDTH);
    settings.SetInteger("RenderHeight", HEIGHT);
    settings.SetInteger("RenderFullscreen", 0);
    settings.SetString("ProductName", "Renderer test");

    // Startup's reports go to captured stderr and are dropped once the context is set, so they
    // stay out of the test output.
    CaptureStderr();
    gVideoSystem = gVideoSubsystem.Create();
    gVideoSystem->Start();
    gRenderer = gRendererSubsystem.Create();
    gRenderer->Initialize();
    gGameRenderWindow = gGameRenderWindowSubsystem.Create();
    gGameRenderWindow->Create();
    RenderContext* context = gRenderer->CreateRenderContext(gGameRenderWindow->GetHandle(), false);
    gGameRenderWindow->SetRenderContext(context);
    gRenderer->SetDefaultRenderContext(context);
    GetCapturedStderr();
    // One projection unit per window pixel, so tests draw in pixel coordinates.
    gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
}

void GLRendererTest::TearDown()
{
    if (gRenderer)
    {
        // A test that failed inside a frame leaves that frame open.
        if (GLRenderer::IsInFrame())
            gRenderer->EndFrame();
        // Textures go before Shutdown, while the renderer they were made with still runs.
        textures.clear();
        gRenderer->Shutdown();
    }
    delete gRenderer;
    gRenderer = nullptr;
    delete gGameRenderWindow;
    gGameRenderWindow = nullptr;
    delete gVideoSystem;
    gVideoSystem = nullptr;
}

Image GLRendererTest::RenderFrame(uint32_t background, const std::function<void()>& draw)
{
    gRenderer->BeginFrame();
    gRenderer->ClearScreen(Color(background));
    draw();
    // Captured before EndFrame, so the image is what was drawn rather than what a later present
    // leaves.
    Image image = gRenderer->GetCurrentRenderContext()->CaptureBackBuffer();
    gRenderer->EndFrame();
    return image;
}

GLTexture* GLRendererTest::MakeTexture(int width, int height, const std::vector<uint32_t>& pixels)
{
    textures.push_back(std::make_unique<GLTexture>(width, height, pixels.data()));
    return textures.back().get();
}

GLTexture* GLRendererTest::MakeSolidTexture(int width, int height, uint32_t color)
{
    return MakeTexture(width, height, std::vector<uint32_t>(size_t(width) * height, color));
}

std::unique_ptr<GLTexture> GLRendererTest::TakeTexture(GLTexture* texture)
{
    for (auto it = textures.begin(); it != textures.end(); ++it)
        if (it->get() == texture)
        {
            std::unique_ptr<GLTexture> taken = std::move(*it);
            textures.erase(it);
            return taken;
        }
    // A pointer the fixture does not hold gives null.
    return nullptr;
}

void GLRendererTest::DrawWhole(Velk::Texture* texture, float x, float y, uint32_t color,
                               int combineKind)
{
    // Texture coordinates (0, 0) to (1, 1) take the whole texture, and a rectangle of the
    // texture's own size keeps it 1:1 under the pixel projection.
    gRenderer->DrawTexturedRect2d(
        texture, Vector2(x, y), Vector2(x + texture->GetWidth(), y + texture->GetHeight()),
        Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1), Color(color), combineKind);
}
