// Graphic actors drawn by the real GL renderer: scenes read from the text
// archives in tests/data/graphics, textures loaded by the texture manager
// from the PNG files beside them, each frame read back and compared with a
// reference image and at a few telling pixels. Also the hit tests that read
// texels, distortion meshes, masked effects, gears riding splines and
// particle effects.
#include "core/MathUtils.hpp"
#include "files/BundleSystem.hpp"
#include "graphics/DistortionMesh.hpp"
#include "graphics/Gear.hpp"
#include "graphics/Image.hpp"
#include "graphics/MaskedEffect.hpp"
#include "graphics/NineGrid.hpp"
#include "graphics/Particles.hpp"
#include "graphics/PointObject.hpp"
#include "graphics/Spline.hpp"
#include "graphics/Sticker.hpp"
#include "graphics/Visual.hpp"
#include "objects/FileAttributes.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "render/HitMaskTexture.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlainTexture.hpp"
#include "render/TextureManager.hpp"
#include "scene/SceneFiles.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Velk::Actor;
using Velk::Graphic;
using Velk::NineGrid;

constexpr uint32_t YELLOW = 0xFFFFFF00;
constexpr uint32_t MAGENTA = 0xFFFF00FF;
constexpr uint32_t CYAN = 0xFF00FFFF;
// Room for linear filtering and blending rounding.
constexpr int TOLERANCE = 3;

std::string GraphicDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/graphics";
}

class GraphicDraw : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        Velk::BundleSystem::GetInstance()->MountDirectory(GraphicDataPath());
        Velk::BuildFileAttributes();
    }

    void TearDown() override
    {
        scene.reset();
        // The renderer holds a reference to what it has bound.
        gRenderer->SetCurrentTexture(nullptr, 0);
        gRenderer->SetCurrentTexture(nullptr, 1);
        Velk::TextureManager::DestroyInstance();
        Velk::BundleSystem::GetInstance()->Unmount(GraphicDataPath());
        Velk::BuildFileAttributes();
        GLRendererTest::TearDown();
    }

    Actor& Load(const std::string& file)
    {
        scene.reset(Velk::CreateSceneFromFile(file));
        scene->Update(0);
        return *scene;
    }

    template <class T = Graphic>
    T& Find(const std::string& name)
    {
        T* found = dynamic_cast<T*>(scene->FindChild(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // One frame as the main loop draws it: resources, the scene in the
    // identity context, resources dropped after the frame.
    Image DrawScene()
    {
        scene->AcquireResources();
        Image image = RenderFrame(BLACK, [&] { scene->Render(); });
        scene->ReleaseResources();
        return image;
    }

    std::unique_ptr<Actor> scene;
};

struct PixelCheck
{
    int x, y;
    uint32_t color;
};

void ExpectPixels(const Image& image, std::initializer_list<PixelCheck> checks)
{
    for (const PixelCheck& check : checks)
        EXPECT_PIXEL_NEAR(image, check.x, check.y, check.color, TOLERANCE);
}

TEST_F(GraphicDraw, PivotsRotationScaleMirroringAndAtlasRectangles)
{
    Load("Transforms.scene");
    const Image image = DrawScene();
    ExpectPixels(image, {
                            // Turned 90 degrees clockwise about its centre.
                            {20, 11, RED},
                            {11, 11, BLUE},
                            {20, 20, GREEN},
                            {11, 20, WHITE},
                            // Scaled x2 about its top-right corner.
                            {40, 7, RED},
                            {56, 7, GREEN},
                            {40, 13, BLUE},
                            {34, 7, BLACK},
                            // Negative width: mirrored to the left of its position.
                            {20, 43, RED},
                            {12, 43, GREEN},
                            {20, 52, BLUE},
                            {26, 43, BLACK},
                            // Negative height: mirrored above its position.
                            {43, 52, RED},
                            {52, 52, GREEN},
                            {43, 43, BLUE},
                            {52, 43, WHITE},
                            // The right half of the atlas, and of that the lower half.
                            {36, 28, YELLOW},
                            {52, 25, GREEN},
                            {52, 31, YELLOW},
                        });
    EXPECT_TRUE(MatchesReference(image, "graphics_transforms"));
}

TEST_F(GraphicDraw, ColourAndBlendModeComposeDownTheTree)
{
    Load("Colours.scene");
    const Image image = DrawScene();
    ExpectPixels(image, {
                            {4, 4, BLUE},
                            // Added by the parent's BLEND_ADD over blue.
                            {36, 4, MAGENTA},
                            {52, 4, CYAN},
                            // Its own BLEND_ALPHA wins.
                            {52, 20, RED},
                            // Alpha 128 from the parent.
                            {4, 36, 0xFF80007F},
                            // Its own alpha 128 counts twice: 64.
                            {36, 36, 0xFF4000BF},
                            {52, 52, 0xFF4040FF},
                        });
    EXPECT_TRUE(MatchesReference(image, "graphics_colours"));
}

TEST_F(GraphicDraw, NineGridsStretchTheirMiddleAndKeepTheirBorders)
{
    Load("NineGrids.scene");
    const Image image = DrawScene();
    ExpectPixels(image, {
                            // 40 x 20: 4-pixel corners, stretched edges and centre.
                            {3, 3, RED},
                            {40, 20, RED},
                            {22, 3, GREEN},
                            {3, 12, GREEN},
                            {22, 12, BLUE},
                            // 8 wide, narrower than the texture: squeezed across
                            // without side borders; its top and bottom remain.
                            {50, 3, RED},
                            {54, 3, GREEN},
                            {50, 16, GREEN},
                            {54, 16, BLUE},
                            {54, 30, GREEN},
                            // Exactly as wide as the texture: borders kept.
                            {3, 31, RED},
                            {8, 31, GREEN},
                            {8, 36, BLUE},
                            // Mirrored on both axes: it extends up and left.
                            {42, 60, RED},
                            {21, 47, RED},
                            {32, 54, BLUE},
                            {32, 60, GREEN},
                            {46, 60, BLACK},
                        });
    EXPECT_TRUE(MatchesReference(image, "graphics_ninegrids"));
}

TEST_F(GraphicDraw, AnchoredChildrenFollowAParentResize)
{
    Load("Anchors.scene");
    Find("panel").SetSize(Vector2(64.0f, 64.0f));
    scene->Update(0);
    const Image image = DrawScene();
    ExpectPixels(image, {
                            // Right and bottom: moved by the growth.
                            {57, 57, RED},
                            {62, 62, WHITE},
                            {26, 26, BLACK},
                            // Left and right: stretched across.
                            {10, 1, GREEN},
                            {61, 1, GREEN},
                            // Centred: moved by half the growth.
                            {30, 30, BLUE},
                            {14, 14, BLACK},
                        });
    EXPECT_TRUE(MatchesReference(image, "graphics_anchors"));
}

TEST_F(GraphicDraw, NewImageIsNotDrawnBeforeItsFirstUpdate)
{
    Actor& root = Load("Transforms.scene");
    auto* late = new Velk::Image;
    late->SetTexturePath("quads.png");
    late->SetPosition(Vector2(0.0f, 56.0f));
    late->SetSize(Vector2(8.0f, 8.0f));
    root.actors.Insert(0, late);
    EXPECT_PIXEL_NEAR(DrawScene(), 2, 58, BLACK, 0);
    root.Update(0);
    EXPECT_PIXEL_NEAR(DrawScene(), 2, 58, RED, TOLERANCE);
}

TEST_F(GraphicDraw, TexturesAreHeldOnlyBetweenAcquireAndRelease)
{
    Load("Transforms.scene");
    auto& image = Find<Velk::Image>("turned");
    EXPECT_EQ(image.GetTexture(), nullptr);
    scene->AcquireResources();
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_EQ(image.GetTexture()->GetKey(), "quads");
    EXPECT_EQ(image.GetDefaultSize(), Vector2(8.0f, 8.0f));
    scene->ReleaseResources();
    EXPECT_EQ(image.GetTexture(), nullptr);
    // A hidden image takes nothing.
    image.SetVisible(false);
    scene->AcquireResources();
    EXPECT_EQ(image.GetTexture(), nullptr);
    scene->ReleaseResources();
    // Without a texture held, the default size is still the texture's.
    EXPECT_EQ(Find<Velk::Image>("atlased").GetDefaultSize(), Vector2(16.0f, 16.0f));
}

// An image keeps the texture it found from frame to frame; a texture
// unloaded meanwhile is loaded again, and the stub that stands for a missing
// image gives way to the image once it can be found.
TEST_F(GraphicDraw, ImagesTakeTheirTextureAgainAfterAnUnloadAndOnceTheFileAppears)
{
    Load("Transforms.scene");
    auto& image = Find<Velk::Image>("turned");
    Velk::TextureManager* textures = Velk::TextureManager::GetInstance();
    scene->AcquireResources();
    scene->ReleaseResources();
    ASSERT_NE(textures->FindTexture("quads"), nullptr);
    ASSERT_TRUE(textures->Drain(100));
    ASSERT_EQ(textures->FindTexture("quads"), nullptr);
    scene->AcquireResources();
    ASSERT_NE(textures->FindTexture("quads"), nullptr);
    EXPECT_EQ(image.GetTexture(), textures->FindTexture("quads"));
    scene->ReleaseResources();
    EXPECT_EQ(textures->FindTexture("quads")->GetReferenceCount(), 0);

    const std::string later = testing::TempDir() + "/appearing";
    std::filesystem::create_directories(later);
    image.SetTexturePath("appears.png");
    testing::internal::CaptureStderr();
    scene->AcquireResources();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_EQ(image.GetTexture()->GetKey(), Velk::TextureManager::STUB_KEY);
    scene->ReleaseResources();
    std::filesystem::copy_file(GraphicDataPath() + "/quads.png", later + "/appears.png",
                               std::filesystem::copy_options::overwrite_existing);
    Velk::BundleSystem::GetInstance()->MountDirectory(later);
    scene->AcquireResources();
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_EQ(image.GetTexture()->GetKey(), "appears");
    scene->ReleaseResources();
    Velk::BundleSystem::GetInstance()->Unmount(later);
}

// Hit tests by contents read one texel of the texture: holes.png is opaque
// on its left half and transparent on its right half.
TEST_F(GraphicDraw, ContentsHitTestsReadTheTexelUnderThePoint)
{
    Actor& root = Load("Transforms.scene");
    auto* image = new Velk::Image;
    image->SetTexturePath("holes.png");
    image->SetPosition(Vector2(100.0f, 0.0f));
    image->SetSize(Vector2(16.0f, 16.0f));
    root.actors.Append(image);
    root.Update(0);
    const auto context = image->CalcFullRenderContext();
    struct Case
    {
        Vector2 point;
        bool hit;
    };
    const Case cases[] = {
        {{101.0f, 1.0f}, true},  {{107.9f, 15.0f}, true}, {{108.1f, 1.0f}, false},
        {{115.0f, 8.0f}, false}, {{117.0f, 8.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->HitTestInContext(context, c.point), c.hit) << c.point.x;

    // The same by rectangle hits the transparent half too.
    image->SetHitTestMethod(Velk::HIT_TEST_BOUNDING_RECT);
    EXPECT_TRUE(image->HitTestInContext(context, Vector2(115.0f, 8.0f)));
    image->SetHitTestMethod(Velk::HIT_TEST_CONTENTS);

    // Mirrored, the opaque half is on the right of the mirrored area.
    image->SetSize(Vector2(-16.0f, 16.0f));
    const auto mirrored = image->CalcFullRenderContext();
    EXPECT_TRUE(image->HitTestInContext(mirrored, Vector2(99.0f, 8.0f)));
    EXPECT_FALSE(image->HitTestInContext(mirrored, Vector2(86.0f, 8.0f)));
    image->SetSize(Vector2(16.0f, 16.0f));

    // A texel made transparent by the context's colour misses.
    auto faint = context;
    faint.color = Velk::Color(0x03FFFFFF);
    EXPECT_FALSE(image->HitTestInContext(faint, Vector2(101.0f, 1.0f)));
    // Drawn by a masked effect: never hit.
    image->SetMaskedByEffect(true);
    EXPECT_FALSE(image->HitTestInContext(context, Vector2(101.0f, 1.0f)));
    // The test held no texture past itself.
    EXPECT_EQ(image->GetTexture(), nullptr);
}

// masked.pvr carries a hit mask after its pixels: a 4 x 4 square in the
// middle of its 8 x 8 texels and the whole bottom row, while its texels are
// opaque red on the left half and transparent on the right. Hit tests by
// contents follow the mask, not the texels; drawing shows the texels.
TEST_F(GraphicDraw, AHitMaskFromTheImageFileDecidesContentsHitTests)
{
    auto* stage = new Velk::Visual;
    stage->SetSize(Vector2(64.0f, 64.0f));
    scene.reset(stage);
    auto* image = new Velk::Image;
    image->SetTexturePath("masked.pvr");
    image->SetPosition(Vector2(16.0f, 16.0f));
    image->SetSize(Vector2(32.0f, 32.0f)); // 4 pixels a texel
    scene->actors.Append(image);
    scene->Update(0);

    const Image drawn = DrawScene();
    ExpectPixels(drawn, {{22, 30, RED}, {26, 30, RED}, {42, 30, BLACK}, {42, 46, BLACK}});

    const auto context = image->CalcFullRenderContext();
    struct Case
    {
        const char* what;
        Vector2 point;
        bool hit;
    };
    const Case cases[] = {
        {"opaque texel inside", {30.0f, 30.0f}, true},
        {"transparent texel inside", {38.0f, 30.0f}, true},
        {"transparent texel in the bottom row", {42.0f, 46.0f}, true},
        {"opaque texel outside", {22.0f, 30.0f}, false},
        {"opaque texel in the top row", {30.0f, 18.0f}, false},
        {"transparent texel outside", {42.0f, 30.0f}, false},
        {"outside the image", {50.0f, 46.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->HitTestInContext(context, c.point), c.hit) << c.what;

    // The mask's inside is opaque white, so the context's colour still counts.
    auto faint = context;
    faint.color = Velk::Color(0x03FFFFFF);
    EXPECT_FALSE(image->HitTestInContext(faint, Vector2(30.0f, 30.0f)));

    // A nine-grid over the same texture reads the same mask.
    auto* grid = new NineGrid;
    grid->SetTexturePath("masked.pvr");
    grid->SetPosition(Vector2(16.0f, 16.0f));
    grid->SetSize(Vector2(32.0f, 32.0f));
    scene->actors.Append(grid);
    scene->Update(0);
    const auto gridContext = grid->CalcFullRenderContext();
    for (const Case& c : cases)
        EXPECT_EQ(grid->HitTestInContext(gridContext, c.point), c.hit) << "grid: " << c.what;

    // The mask came through the texture manager with the device texture.
    scene->AcquireResources();
    ASSERT_NE(image->GetTexture(), nullptr);
    const auto& plain = dynamic_cast<const Velk::PlainTexture&>(image->GetTexture()->GetTexture());
    ASSERT_NE(plain.GetHitMask(), nullptr);
    EXPECT_EQ(plain.GetHitMask()->GetWidth(), 8);
    scene->ReleaseResources();
}

// ring.png is transparent in its 4 x 4 corners and middle.
TEST_F(GraphicDraw, NineGridContentsHitTestsFollowTheCells)
{
    Actor& root = Load("NineGrids.scene");
    auto* grid = new NineGrid;
    grid->SetTexturePath("ring.png");
    grid->SetLeftOffset(1.0f / 3.0f);
    grid->SetTopOffset(1.0f / 3.0f);
    grid->SetRightOffset(1.0f / 3.0f);
    grid->SetBottomOffset(1.0f / 3.0f);
    grid->SetPosition(Vector2(100.0f, 100.0f));
    grid->SetSize(Vector2(40.0f, 20.0f));
    root.actors.Append(grid);
    root.Update(0);
    const auto context = grid->CalcFullRenderContext();
    struct Case
    {
        Vector2 point;
        bool hit;
    };
    const Case cases[] = {
        // Corners and the stretched middle are transparent, edges opaque.
        {{101.0f, 101.0f}, false}, {{138.0f, 118.0f}, false}, {{120.0f, 110.0f}, false},
        {{120.0f, 101.0f}, true},  {{101.0f, 110.0f}, true},  {{138.0f, 110.0f}, true},
        {{120.0f, 119.5f}, true},  {{141.0f, 110.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->HitTestInContext(context, c.point), c.hit)
            << c.point.x << ", " << c.point.y;

    // Mirrored horizontally: the cells lie to the left of the position.
    grid->SetSize(Vector2(-40.0f, 20.0f));
    const auto mirrored = grid->CalcFullRenderContext();
    EXPECT_TRUE(grid->HitTestInContext(mirrored, Vector2(80.0f, 101.0f)));
    EXPECT_FALSE(grid->HitTestInContext(mirrored, Vector2(99.0f, 101.0f)));
    EXPECT_TRUE(grid->HitTestInContext(mirrored, Vector2(99.0f, 110.0f)));
}

TEST_F(GraphicDraw, StickerDrawsANoteInItsOwnColourWithAnOutline)
{
    Actor& root = Load("Colours.scene");
    auto* sticker = new Velk::Sticker;
    sticker->SetPosition(Vector2(8.0f, 8.0f));
    sticker->SetSize(Vector2(16.0f, 16.0f));
    sticker->SetColor(Velk::Color(0xFFFFFF00));
    root.actors.Insert(0, sticker);
    root.Update(0);
    const Image image = DrawScene();
    ExpectPixels(image, {
                            {16, 16, YELLOW},
                            // The outline, where the renderer puts lines.
                            {7, 16, BLACK},
                            {16, 8, BLACK},
                            {4, 4, BLUE},
                        });
}

// Mesh.scene: quads.png over a 2 x 2 grid at (8, 8), 48 x 48, whose centre
// point is moved by (8, 8) and whose top-right corner is black.
TEST_F(GraphicDraw, DistortionMeshBendsItsTextureAndShadesItsPoints)
{
    Load("Mesh.scene");
    const Image image = DrawScene();
    ExpectPixels(image, {
                            {12, 12, RED},
                            // Red now, white without the moved centre.
                            {33, 33, RED},
                            {44, 44, WHITE},
                            {12, 52, BLUE},
                            {4, 4, BLACK},
                            {58, 58, BLACK},
                        });
    // Towards the black corner the green fades out.
    EXPECT_LT(PixelAt(image, 54, 9) >> 8 & 0xFF, 0x40u);
    EXPECT_GT(PixelAt(image, 34, 9) >> 8 & 0xFF, 0xA0u);
    EXPECT_TRUE(MatchesReference(image, "graphics_mesh"));
    // The texture was held for that frame only.
    auto& mesh = Find<Velk::DistortionMesh>("mesh");
    EXPECT_EQ(mesh.GetHeldTexture(), nullptr);

    // An atlas suffix: the right half of atlas.png, green over yellow.
    mesh.SetTexturePath("atlas.png?400000800800");
    ExpectPixels(DrawScene(), {{12, 12, GREEN}, {33, 33, GREEN}, {12, 52, YELLOW}});
}

TEST_F(GraphicDraw, MeshCellsWithAForeignCornerAndMeshesWithoutTextureDrawNothing)
{
    Load("Mesh.scene");
    auto& mesh = Find<Velk::DistortionMesh>("mesh");
    // The top-left corner becomes an image: the cell it starts is skipped.
    mesh.actors.SetItem(0, new Velk::Image);
    scene->Update(0);
    ExpectPixels(DrawScene(), {{12, 12, BLACK}, {33, 33, BLACK}, {44, 44, WHITE}, {12, 52, BLUE}});
    // Points missing at the end: the cells that need them are skipped.
    mesh.actors.Resize(6);
    const Image shortened = DrawScene();
    ExpectPixels(shortened, {{12, 12, BLACK}, {44, 44, BLACK}, {12, 52, BLACK}});
    EXPECT_GT(PixelAt(shortened, 34, 9) >> 8 & 0xFF, 0xA0u);

    // Without its texture (taken only for a frame while shown) it draws
    // nothing.
    const Image bare = RenderFrame(BLACK, [&] { scene->Render(); });
    for (int y = 0; y < HEIGHT; y += 2)
        for (int x = 0; x < WIDTH; x += 2)
            EXPECT_PIXEL_NEAR(bare, x, y, BLACK, 0);
}

// Masked.scene, one quarter each: a rotated mask over part of the content;
// a mask beside its content; a disabled effect; a mask over all of its
// content. The mask, holes.png, is opaque on its left half only.
TEST_F(GraphicDraw, MaskedEffectsDrawTheContentWhereTheMaskIs)
{
    Load("Masked.scene");
    const Image image = DrawScene();
    ExpectPixels(image, {
                            // Partly: inside the content and the mask's opaque half.
                            {14, 14, RED},
                            {14, 18, BLUE},
                            {22, 7, GREEN},
                            // Inside the content, outside the mask.
                            {6, 6, BLACK},
                            {6, 26, BLACK},
                            // Inside the content, in the mask's transparent half.
                            {26, 16, BLACK},
                            // Outside: neither the content nor the mask.
                            {36, 4, BLACK},
                            {52, 22, BLACK},
                            // Disabled: both draw, the content over the mask.
                            {6, 38, RED},
                            {18, 50, WHITE},
                            {14, 58, WHITE},
                            {26, 58, BLACK},
                            // Covered: the content where the mask is opaque.
                            {40, 40, RED},
                            {40, 56, BLUE},
                            {52, 40, BLACK},
                            {52, 56, BLACK},
                        });
    EXPECT_TRUE(MatchesReference(image, "graphics_masked"));
}

TEST_F(GraphicDraw, MaskedEffectsWithoutTexturesOrSiblingsDrawAndBreakNothing)
{
    Actor& root = Load("Masked.scene");
    // Content and mask that have no texture: flagged, nothing drawn.
    auto& covered = *root.FindChild("covered");
    for (int index : {1, 2})
    {
        auto* blank = new Graphic;
        blank->SetSize(Vector2(20.0f, 20.0f));
        covered.actors.SetItem(index, blank);
    }
    // An effect with a single sibling, and one that is the last child.
    auto& outside = *root.FindChild("outside");
    outside.actors.Remove(2);
    covered.actors.Append(new Velk::MaskedEffect);
    scene->Update(0);
    EXPECT_TRUE(dynamic_cast<Graphic*>(covered.actors.GetItem(1))->GetMaskedByEffect());
    EXPECT_FALSE(Find("outside/content").GetMaskedByEffect());
    const Image image = DrawScene();
    ExpectPixels(image, {
                            {40, 40, BLACK},
                            {52, 56, BLACK},
                            // The content of the effect without a mask draws itself.
                            {36, 4, RED},
                            {14, 14, RED},
                        });
    // Textures are taken only for a frame: between frames nothing is drawn.
    const Image bare = RenderFrame(BLACK, [&] { scene->Render(); });
    EXPECT_PIXEL_NEAR(bare, 14, 14, BLACK, 0);
}

// frame.png is 12 x 12 in a 16 x 16 texture; its atlas rectangle here is
// the blue centre cell. Drawn through a mask whose opaque half covers it
// with room to spare,
// the content looks as it does drawn by itself: the atlas rectangle and
// the padding of the texture both apply.
TEST_F(GraphicDraw, AMaskedAtlasImageInAPaddedTextureLooksAsItDoesAlone)
{
    auto* stage = new Velk::Visual;
    stage->SetSize(Vector2(64.0f, 64.0f));
    scene.reset(stage);
    const char* path = "frame.png?2AB2AB555555";
    const auto addImage = [&](const char* texture, Vector2 position, Vector2 size)
    {
        auto* image = new Velk::Image;
        image->SetTexturePath(texture);
        image->SetPosition(position);
        image->SetSize(size);
        stage->actors.Append(image);
        return image;
    };
    auto* alone = addImage(path, {4.0f, 4.0f}, {24.0f, 24.0f});
    stage->actors.Append(new Velk::MaskedEffect);
    addImage(path, {36.0f, 4.0f}, {24.0f, 24.0f});
    addImage("holes.png", {36.0f, 4.0f}, {64.0f, 24.0f});
    scene->Update(0);

    scene->AcquireResources();
    ASSERT_NE(alone->GetTexture(), nullptr);
    EXPECT_EQ(alone->GetTexture()->GetAllocatedWidth(), 16);
    const Image image = RenderFrame(BLACK, [&] { scene->Render(); });
    scene->ReleaseResources();
    EXPECT_PIXEL_NEAR(image, 16, 16, BLUE, TOLERANCE);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            EXPECT_LE(ColorDistance(PixelAt(image, x, y), PixelAt(image, x + 32, y)), TOLERANCE)
                << x << ", " << y << ": " << FormatColor(PixelAt(image, x + 32, y));
}

// GearRide.scene: the gear's SplineOffset goes from 0 to 1 over 20 frames;
// the rail at (4, 8) runs straight to (44, 8), then curves down to
// (44, 48); the rider is an 8 x 8 image centred on its position.
TEST_F(GraphicDraw, AGearCarriesAnImageAlongItsSpline)
{
    Load("GearRide.scene");
    scene->PlayAnimation(0);
    auto& rider = Find("rider");
    struct Step
    {
        int milliseconds;
        Vector2 centre;
        const char* reference;
    };
    const Step steps[] = {
        {0, {4.0f, 8.0f}, "graphics_gear_0"},     {250, {24.0f, 8.0f}, "graphics_gear_1"},
        {250, {44.0f, 8.0f}, "graphics_gear_2"},  {250, {49.0f, 33.0f}, "graphics_gear_3"},
        {250, {44.0f, 48.0f}, "graphics_gear_4"},
    };
    for (const Step& step : steps)
    {
        scene->SafeUpdate(step.milliseconds);
        EXPECT_NEAR(rider.GetPosition().x, step.centre.x, 0.01f) << step.reference;
        EXPECT_NEAR(rider.GetPosition().y, step.centre.y, 0.01f) << step.reference;
        const Image image = DrawScene();
        const int x = static_cast<int>(step.centre.x);
        const int y = static_cast<int>(step.centre.y);
        if (x + 2 < WIDTH)
            ExpectPixels(image, {{x - 2, y - 2, RED}, {x + 1, y + 1, WHITE}});
        EXPECT_TRUE(MatchesReference(image, step.reference));
    }
}

// Particle effects at a fixed frame: random stream 0 seeded, the frame rate
// taken as 60 per second, frames of 16 ms. Each scene's particles are white
// 4 x 4 sparks tinted by their template.
struct ParticleScene
{
    const char* file;
    const char* reference;
    int frames;
    std::vector<PixelCheck> pixels;
};

void PrintTo(const ParticleScene& c, std::ostream* os)
{
    *os << c.file;
}

class ParticleDraw : public GraphicDraw, public testing::WithParamInterface<ParticleScene>
{
};

TEST_P(ParticleDraw, MatchesItsReferenceAtAFixedFrame)
{
    const ParticleScene& c = GetParam();
    Load(c.file);
    Velk::SetRand(2024, 0);
    Velk::ParticleEmitter::SetMeasuredFramesPerSecond(60);
    for (int frame = 0; frame < c.frames; ++frame)
        scene->Update(16);
    const Image image = DrawScene();
    for (const PixelCheck& check : c.pixels)
        EXPECT_PIXEL_NEAR(image, check.x, check.y, check.color, TOLERANCE);
    EXPECT_TRUE(MatchesReference(image, c.reference));
    Velk::ParticleEmitter::SetMeasuredFramesPerSecond(0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ParticleDraw,
    testing::Values(
        // Thrown up from (32, 56) in a cone of 90 degrees, falling back.
        ParticleScene{
            "ParticleFountain.scene", "particles_fountain", 60, {{2, 2, BLACK}, {2, 60, BLACK}}},
        // Born on the circle inscribed in (12, 12)-(52, 52), moving outward:
        // the middle stays empty.
        ParticleScene{"ParticleRing.scene", "particles_ring", 30, {{32, 32, BLACK}, {2, 2, BLACK}}},
        // Born in (4, 4)-(60, 24) at rest and pulled to the nearest point of
        // the magnet's rectangle (16, 44)-(48, 52); nothing is ever below it.
        ParticleScene{
            "ParticleMagnet.scene", "particles_magnet", 90, {{32, 60, BLACK}, {32, 48, BLACK}}}),
    [](const auto& info) { return std::string(info.param.reference); });

} // namespace
