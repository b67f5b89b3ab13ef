// What the renderer tests share: the video system, the render window and the
// renderer made as the application's Startup makes them (the window from the
// settings, the renderer's context for it made the default), a small window
// on the tests' Xvfb, textures made from pixel lists, and frames captured
// before they are presented.
#pragma once

#include "ReferenceImage.hpp"
#include "core/Color.hpp"
#include "core/Exception.hpp"
#include "core/VarManager.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "platform/gl/GLTexture.hpp"
#include "render/GameRenderWindow.hpp"
#include "render/PlatformVideoSystem.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Velk::Color;
using Velk::IntVector2;
using Velk::Matrix32;
using Velk::Vector2;
using Velk::GL::GLTexture;

// Colours the tests draw with, as 0xAARRGGBB.
constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr uint32_t BLUE = 0xFF0000FF;
constexpr uint32_t GREY = 0xFF404040;
constexpr uint32_t TRANSPARENT = 0x00000000;

class GLRendererTest : public testing::Test
{
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 64;

    void SetUp() override;
    void TearDown() override;

    GLRenderer& Renderer() const { return static_cast<GLRenderer&>(*gRenderer); }
    RenderContext& Context() const { return *gRenderer->GetDefaultRenderContext(); }

    // One frame: cleared to `background`, `draw`, captured before it is
    // presented.
    Image RenderFrame(uint32_t background, const std::function<void()>& draw);

    // A texture owned by the test, deleted before the renderer shuts down.
    GLTexture* MakeTexture(int width, int height, const std::vector<uint32_t>& pixels);
    GLTexture* MakeSolidTexture(int width, int height, uint32_t color);
    std::unique_ptr<GLTexture> TakeTexture(GLTexture* texture);

    // Draws the whole texture 1:1 with its top-left corner at (x, y).
    void DrawWhole(Velk::Texture* texture, float x, float y, uint32_t color = WHITE,
                   int combineKind = COMBINE_NORMAL);

    std::vector<std::unique_ptr<GLTexture>> textures;
};

// Runs `statement`, which must report a failure of kind `Exception` whose
// text contains `text`.
#define EXPECT_REPORT(statement, Exception, text)                                                  \
    do                                                                                             \
    {                                                                                              \
        CaptureStderr();                                                                           \
        try                                                                                        \
        {                                                                                          \
            statement;                                                                             \
            GetCapturedStderr();                                                                   \
            ADD_FAILURE() << #statement " reported nothing";                                       \
        }                                                                                          \
        catch (const Exception& failure)                                                           \
        {                                                                                          \
            GetCapturedStderr();                                                                   \
            EXPECT_NE(std::string(failure.what()).find(text), std::string::npos)                   \
                << failure.what();                                                                 \
        }                                                                                          \
    } while (0)
