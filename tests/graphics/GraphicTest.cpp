// Graphic without drawing: the local transform, render-context composition,
// presentation, anchoring, interiors, bounding-rectangle and child hit tests,
// per-player cursors through a recording cursor registry, archives.
#include "graphics/Graphic.hpp"
#include "core/Exception.hpp"
#include "files/BundleSystem.hpp"
#include "graphics/Image.hpp"
#include "graphics/NineGrid.hpp"
#include "graphics/Sticker.hpp"
#include "graphics/Visual.hpp"
#include "scene/AnimationTestSupport.hpp"
#include "scene/CursorRegistry.hpp"
#include "scene/SceneFiles.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// A compound graphic, updated once so that it is shown.
std::unique_ptr<Graphic> MakeShownGraphic(Vector2 size)
{
    // Compound is set so the graphic can hold children; the later tests append to it.
    auto graphic = std::make_unique<Graphic>();
    graphic->SetCompound(true);
    graphic->SetSize(size);
    // The first update is what makes a graphic presented; a fresh graphic is not, as the
    // presentation test below shows.
    graphic->Update(0);
    return graphic;
}

// The new child is handed to the parent's actor list and the tests never delete it themselves; the
// child's own update makes it presented straight away.
Graphic* AddChild(Graphic& parent, Vector2 position, Vector2 size)
{
    auto* child = new Graphic;
    child->SetCompound(true);
    child->SetPosition(position);
    child->SetSize(size);
    parent.actors.Append(child);
    child->Update(0);
    return child;
}

// The default parent context is the starting point, so the result is the graphic's own context
// composed over that default.
RenderContext ContextOf(Graphic& graphic, const RenderContext& parent = RenderContext())
{
    RenderContext context;
    graphic.TransformRenderContext(context, parent);
    return context;
}

// The matrix holds the sine in _12 and the cosine in _11: at 30 degrees they are about 0.5 and
// 0.866.
TEST(GraphicTransform, RotationUsesTheFastSineAndCosine)
{
    Graphic graphic;
    graphic.SetRotation(90.0f);
    Matrix32 m;
    graphic.CalcTransformMatrix(m);
    // Not 1 and 0: the parabola's error shows.
    EXPECT_EQ(m._12, 0.99999988f);
    EXPECT_NEAR(m._11, -2.9e-7f, 0.05e-7f);

    graphic.SetRotation(30.0f);
    graphic.CalcTransformMatrix(m);
    EXPECT_EQ(m._12, 0.49999997f);
    EXPECT_EQ(m._11, 0.8666665f);

    graphic.SetRotation(0.0f);
    graphic.CalcTransformMatrix(m);
    // Zero rotation must give the default matrix exactly, with no residue from the approximation.
    EXPECT_EQ(m, Matrix32());
}

TEST(GraphicTransform, PivotLandsOnPositionAndScalesAboutIt)
{
    struct Case
    {
        float rotation;
        Vector2 scale;
        Vector2 pivot;
    };
    // The cases cover no transform, unequal scale, a corner pivot with rotation, and a mirrored x
    // scale with a negative angle.
    const Case cases[] = {
        {0.0f, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {0.0f, {2.0f, 0.5f}, {0.5f, 0.5f}},
        {45.0f, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {-120.0f, {-1.0f, 3.0f}, {0.25f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        Graphic graphic;
        graphic.SetSize(Vector2(80.0f, 40.0f));
        graphic.SetPosition(Vector2(30.0f, -10.0f));
        graphic.SetRotation(c.rotation);
        graphic.SetScale(c.scale);
        graphic.SetPivot(c.pivot);
        Matrix32 m;
        graphic.CalcTransformMatrix(m);
        // The pivot is a fraction of the size, so pivot (0.25, 0.75) on 80 x 40 is the local point
        // (20, 30), and that point must land on the position (30, -10).
        const Vector2 pivotPoint(80.0f * c.pivot.x, 40.0f * c.pivot.y);
        const Vector2 landed = m.TransformVector(pivotPoint);
        // The angle is streamed so a failing row can be identified.
        EXPECT_NEAR(landed.x, 30.0f, 1e-4f) << c.rotation;
        EXPECT_NEAR(landed.y, -10.0f, 1e-4f) << c.rotation;
        // A point one unit right of the pivot moves by the scaled, rotated x axis.
        const Vector2 step = m.TransformVector(pivotPoint + Vector2(1.0f, 0.0f)) - landed;
        // The fast sine and cosine are off by up to about 0.1 %.
        EXPECT_NEAR(step.CalcLength(), std::fabs(c.scale.x), 2e-3f) << c.rotation;
    }
}

TEST(GraphicContext, ColourModulatesAndBlendModeIsInherited)
{
    struct Case
    {
        uint32_t parentColor;
        BlendMode parentMode;
        uint32_t ownColor;
        BlendMode ownMode;
        uint32_t expectedColor;
        BlendMode expectedMode;
    };
    // Colours combine channel by channel: 0x80 alpha times 0x80 gives 0x40, and in the last row
    // the red 0x10 survives against 0xFF while alpha, green and blue fall to zero. A graphic whose
    // own mode is BLEND_DEFAULT takes the parent's mode; any other own mode replaces it.
    const Case cases[] = {
        {0xFFFFFFFF, BLEND_DEFAULT, 0x80FFFFFF, BLEND_DEFAULT, 0x80FFFFFF, BLEND_DEFAULT},
        {0x80FFFFFF, BLEND_ADD, 0x80FFFFFF, BLEND_DEFAULT, 0x40FFFFFF, BLEND_ADD},
        {0xFF808080, BLEND_ADD, 0xFFFFFFFF, BLEND_ALPHA, 0xFF808080, BLEND_ALPHA},
        {0xFF102030, BLEND_MODULATE, 0x00FF0000, BLEND_SILHOUETTE, 0x00100000, BLEND_SILHOUETTE},
    };
    for (const Case& c : cases)
    {
        Graphic graphic;
        graphic.SetColor(Color(c.ownColor));
        graphic.SetBlendMode(c.ownMode);
        graphic.SetPosition(Vector2(5.0f, 7.0f));
        RenderContext parent;
        parent.color = Color(c.parentColor);
        parent.blendMode = c.parentMode;
        // The parent scales by 2 and shifts x by 100, so the local origin at (5, 7) must end at (2
        // * 5 + 100, 2 * 7) = (110, 14).
        parent.transform = Matrix32(2.0f, 0.0f, 0.0f, 2.0f, 100.0f, 0.0f);
        const RenderContext context = ContextOf(graphic, parent);
        EXPECT_EQ(context.color.bgra, c.expectedColor) << std::hex << c.parentColor;
        EXPECT_EQ(context.blendMode, c.expectedMode);
        // The local transform applies first, then the parent's.
        const Vector2 origin = context.transform.TransformVector(Vector2(0.0f, 0.0f));
        EXPECT_EQ(origin.x, 110.0f);
        EXPECT_EQ(origin.y, 14.0f);
    }
}

TEST(GraphicPresentation, ShownAfterFirstUpdateWhileVisibleWithAlphaFromFour)
{
    auto parent = MakeShownGraphic(Vector2(100.0f, 100.0f));
    auto* child = new Graphic;
    // A graphic that has never been updated is not presented, whether or not it has a parent.
    EXPECT_FALSE(child->IsPresented());
    parent->actors.Append(child);
    EXPECT_FALSE(child->IsPresented());
    // The parent's update reaches the appended child and presents it.
    parent->Update(0);
    EXPECT_TRUE(child->IsPresented());

    // Alpha 3 hides the graphic and alpha 4 shows it again, without another update.
    child->SetColor(Color(0x03FFFFFF));
    EXPECT_FALSE(child->IsPresented());
    child->SetColor(Color(0x04FFFFFF));
    EXPECT_TRUE(child->IsPresented());
    child->SetVisible(false);
    EXPECT_FALSE(child->IsPresented());
    child->SetVisible(true);

    // Moved to another parent: hidden until updated again.
    auto other = MakeShownGraphic(Vector2(10.0f, 10.0f));
    // Extract hands the child out of the first parent's list and Append gives it to the other,
    // which resets presentation until the new parent updates.
    other->actors.Append(parent->actors.Extract(0));
    EXPECT_FALSE(child->IsPresented());
    other->Update(0);
    EXPECT_TRUE(child->IsPresented());
}

TEST(GraphicPresentation, HiddenGraphicKeepsResourcePassesFromItsSubtree)
{
    // A Visual is the compound kind; its children are counted through
    // their own resource passes.
    struct Counting : Graphic
    {
        // Counts how many resource passes reach this child.
        int acquired = 0;
        void AcquireResources() override
        {
            ++acquired;
            Graphic::AcquireResources();
        }
    };
    auto root = MakeShownGraphic(Vector2(10.0f, 10.0f));
    auto* counting = new Counting;
    root->actors.Append(counting);
    root->Update(0);
    // A presented root passes the resource request down to its children.
    root->AcquireResources();
    EXPECT_EQ(counting->acquired, 1);
    // Alpha 3 makes the root not presented, so the second pass must not reach the child and the
    // count stays at 1.
    root->SetColor(Color(0x03FFFFFF));
    root->AcquireResources();
    EXPECT_EQ(counting->acquired, 1);
}

// One anchoring row: the anchor flags, the pivot, and where the child must end up after the parent
// resizes.
struct AnchorCase
{
    const char* name;
    unsigned anchors;
    Vector2 pivot;
    Vector2 expectedPosition;
    Vector2 expectedSize;
};

class GraphicAnchors : public testing::TestWithParam<AnchorCase>
{
};

// Child at (10, 10) size (50, 20) in a (200, 100) parent that grows to
// (220, 130): dW = 20, dH = 30.
TEST_P(GraphicAnchors, FollowParentResize)
{
    // Each row is named by its name field, which is also the test-name suffix.
    const AnchorCase& c = GetParam();
    auto parent = MakeShownGraphic(Vector2(200.0f, 100.0f));
    auto* child = new Graphic;
    child->SetPosition(Vector2(10.0f, 10.0f));
    child->SetSize(Vector2(50.0f, 20.0f));
    child->SetPivot(c.pivot);
    child->SetAnchors(c.anchors);
    parent->actors.Append(child);
    // This first update happens before the resize, so the resize below is the only change the
    // anchors respond to.
    parent->Update(0);
    parent->SetSize(Vector2(220.0f, 130.0f));
    // Horizontally, stretching adds dW to the width and moves the position by dW times the pivot's
    // x; a right anchor moves by dW and a centre anchor by dW / 2. Vertically it is the same with
    // dH, so a bottom pivot on a top-and-bottom stretch moves y by the full 30, from 10 to 40.
    parent->Update(0);
    EXPECT_FLOAT_EQ(child->GetPosition().x, c.expectedPosition.x);
    EXPECT_FLOAT_EQ(child->GetPosition().y, c.expectedPosition.y);
    EXPECT_FLOAT_EQ(child->GetSize().x, c.expectedSize.x);
    EXPECT_FLOAT_EQ(child->GetSize().y, c.expectedSize.y);
    // A second update with no resize changes nothing.
    parent->Update(0);
    EXPECT_FLOAT_EQ(child->GetPosition().x, c.expectedPosition.x);
    EXPECT_FLOAT_EQ(child->GetSize().y, c.expectedSize.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicAnchors,
    testing::Values(
        AnchorCase{"StretchAboutCentrePivot",
                   ANCHOR_LEFT | ANCHOR_RIGHT,
                   {0.5f, 0.5f},
                   {20.0f, 10.0f},
                   {70.0f, 20.0f}},
        AnchorCase{"StretchKeepsLeftEdge",
                   ANCHOR_LEFT | ANCHOR_RIGHT,
                   {0.0f, 0.0f},
                   {10.0f, 10.0f},
                   {70.0f, 20.0f}},
        AnchorCase{"Right", ANCHOR_RIGHT, {0.5f, 0.5f}, {30.0f, 10.0f}, {50.0f, 20.0f}},
        AnchorCase{"LeftAlone", ANCHOR_LEFT, {0.5f, 0.5f}, {10.0f, 10.0f}, {50.0f, 20.0f}},
        AnchorCase{"CentreWinsOverRight",
                   ANCHOR_CENTER_H | ANCHOR_RIGHT,
                   {0.0f, 0.0f},
                   {20.0f, 10.0f},
                   {50.0f, 20.0f}},
        AnchorCase{"StretchDownBottomPivot",
                   ANCHOR_TOP | ANCHOR_BOTTOM,
                   {0.0f, 1.0f},
                   {10.0f, 40.0f},
                   {50.0f, 50.0f}},
        AnchorCase{"Bottom", ANCHOR_BOTTOM, {0.0f, 0.0f}, {10.0f, 40.0f}, {50.0f, 20.0f}},
        AnchorCase{"CentreV", ANCHOR_CENTER_V, {0.0f, 0.0f}, {10.0f, 25.0f}, {50.0f, 20.0f}},
        AnchorCase{"RightBottom",
                   ANCHOR_RIGHT | ANCHOR_BOTTOM,
                   {0.0f, 0.0f},
                   {30.0f, 40.0f},
                   {50.0f, 20.0f}},
        AnchorCase{"None", 0, {0.0f, 0.0f}, {10.0f, 10.0f}, {50.0f, 20.0f}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST(GraphicAnchoring, FirstPassOnlyRecordsParentSize)
{
    auto parent = MakeShownGraphic(Vector2(200.0f, 100.0f));
    auto* child = new Graphic;
    // The anchors are set before Append so the parent's size is recorded at the moment the child
    // is added.
    child->SetAnchors(ANCHOR_RIGHT);
    child->SetPosition(Vector2(5.0f, 5.0f));
    parent->actors.Append(child);
    // Append alone records the parent size, and the first record does not move the child.
    EXPECT_EQ(child->GetLastParentSize(), Vector2(200.0f, 100.0f));
    EXPECT_EQ(child->GetPosition(), Vector2(5.0f, 5.0f));

    // Without anchors the parent's size is never recorded.
    auto* loose = new Graphic;
    parent->actors.Append(loose);
    // Widening by 100 then updating moves the right-anchored child from x 5 to 105.
    parent->SetSize(Vector2(300.0f, 100.0f));
    parent->Update(0);
    // unknownParentSize is the value held until a size has been recorded.
    EXPECT_EQ(loose->GetLastParentSize(),
              Vector2(Graphic::unknownParentSize, Graphic::unknownParentSize));
    EXPECT_EQ(child->GetPosition(), Vector2(105.0f, 5.0f));
}

TEST(GraphicAnchoring, ParentThatIsNoGraphicFails)
{
    // The anchored child is appended to a plain Actor, not a graphic, and Append must raise an
    // assertion.
    Visual visual;
    Actor plain;
    plain.SetCompound(true);
    auto* child = new Graphic;
    child->SetAnchors(ANCHOR_LEFT);
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { plain.actors.Append(child); }));
    // The test takes the child back out at index 0 and deletes it itself, so plain does not hold
    // it when it is destroyed.
    plain.actors.Extract(0);
    delete child;
}

struct HitCase
{
    Vector2 point;
    bool hit;
};

TEST(GraphicHitTest, BoundingRectIncludesTopLeftEdgesOnly)
{
    // The area is x in [100, 140) and y in [50, 70): the left and top edges hit, the right and
    // bottom edges do not.
    auto graphic = MakeShownGraphic(Vector2(40.0f, 20.0f));
    graphic->SetPosition(Vector2(100.0f, 50.0f));
    const HitCase cases[] = {
        {{100.0f, 50.0f}, true},  {{139.9f, 69.9f}, true}, {{140.0f, 60.0f}, false},
        {{120.0f, 70.0f}, false}, {{99.9f, 60.0f}, false}, {{120.0f, 49.9f}, false},
    };
    // The point is printed so a failing row can be identified.
    for (const HitCase& c : cases)
        EXPECT_EQ(graphic->HitTestInContext(ContextOf(*graphic), c.point), c.hit)
            << c.point.x << ", " << c.point.y;
}

TEST(GraphicHitTest, NegativeSizeMirrorsTheArea)
{
    // A width of -40 covers x from 60 to 100, so 80 hits and 110, inside the unmirrored area,
    // misses.
    auto graphic = MakeShownGraphic(Vector2(-40.0f, 20.0f));
    graphic->SetPosition(Vector2(100.0f, 50.0f));
    EXPECT_TRUE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(80.0f, 55.0f)));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(110.0f, 55.0f)));
    // A height of -20 covers y from 30 to 50, so y 40 hits and y 55 misses.
    graphic->SetSize(Vector2(40.0f, -20.0f));
    EXPECT_TRUE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(110.0f, 40.0f)));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(110.0f, 55.0f)));
}

TEST(GraphicHitTest, DegenerateHiddenAndSkippedGraphicsAreNeverHit)
{
    const Vector2 point(5.0f, 5.0f);
    auto graphic = MakeShownGraphic(Vector2(10.0f, 10.0f));
    EXPECT_TRUE(graphic->HitTestInContext(ContextOf(*graphic), point));

    // A width of 0.0005 counts as zero area, so even the left-edge point x 0, which would hit at
    // full width, misses.
    graphic->SetSize(Vector2(0.0005f, 10.0f));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(0.0f, 5.0f)));
    graphic->SetSize(Vector2(10.0f, 10.0f));
    // A zero x scale collapses the area the same way.
    graphic->SetScale(Vector2(0.0f, 1.0f));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), Vector2(0.0f, 5.0f)));
    graphic->SetScale(Vector2(1.0f, 1.0f));

    graphic->SetHitTestMethod(HIT_TEST_SKIP);
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), point));
    // A method value outside the named ones behaves like HIT_TEST_SKIP and never hits.
    graphic->SetHitTestMethod(static_cast<HitTestMethod>(7));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), point));
    graphic->SetHitTestMethod(HIT_TEST_BOUNDING_RECT);

    // Alpha 3 leaves the graphic not presented, and a graphic that is not presented is never hit.
    graphic->SetColor(Color(0x03FFFFFF));
    EXPECT_FALSE(graphic->HitTestInContext(ContextOf(*graphic), point));
}

TEST(GraphicHitTest, ContentsOfAPlainGraphicAreItsChildren)
{
    auto graphic = MakeShownGraphic(Vector2(100.0f, 100.0f));
    // With HIT_TEST_CONTENTS a plain graphic is hit only through its children, not through its own
    // rectangle.
    graphic->SetHitTestMethod(HIT_TEST_CONTENTS);
    graphic->SetPosition(Vector2(10.0f, 0.0f));
    // The child sits at local x 50 under a parent at x 10, so it covers x 60 to 110 and y 0 to 50.
    AddChild(*graphic, Vector2(50.0f, 0.0f), Vector2(50.0f, 50.0f));
    const RenderContext context = ContextOf(*graphic);
    // (20, 10) is inside the parent's own rectangle but outside the child, so it misses.
    EXPECT_FALSE(graphic->HitTestInContext(context, Vector2(20.0f, 10.0f)));
    EXPECT_TRUE(graphic->HitTestInContext(context, Vector2(70.0f, 10.0f)));
    // (70, 60) is below the child's 50-unit height.
    EXPECT_FALSE(graphic->HitTestInContext(context, Vector2(70.0f, 60.0f)));
}

// Records what graphics register and unregister.
class RecordingRegistry : public CursorRegistry
{
public:
    // The registry becomes current while it lives and stops being current when it is destroyed, so
    // it must outlive every graphic that registered with it.
    RecordingRegistry() { SetCurrent(this); }
    ~RecordingRegistry()
    {
        SetCurrent(nullptr);
        // The registry owns the registered cursor copies and deletes them.
        for (Actor* cursor : templates)
            delete cursor;
    }

    int RegisterCursor(Actor* cursor) override
    {
        templates.push_back(cursor);
        // Ids start at 101 and go up by one per registration, so each id in a test shows which
        // registration it came from.
        return static_cast<int>(templates.size()) + 100;
    }
    // Only records the id; the copy stays in templates until the registry is destroyed.
    void UnregisterCursor(int id) override { unregistered.push_back(id); }

    std::vector<Actor*> templates;
    std::vector<int> unregistered;
};

TEST(GraphicCursor, SetCursorRegistersACopyAndReleasesTheOldOne)
{
    RecordingRegistry registry;
    Graphic arrow;
    arrow.SetName("arrow");
    {
        Graphic graphic;
        graphic.SetCursor(2, &arrow);
        ASSERT_EQ(registry.templates.size(), 1u);
        // The registered template is a copy of the cursor graphic, not the graphic passed in, yet
        // it keeps the name.
        EXPECT_NE(registry.templates[0], &arrow);
        EXPECT_EQ(registry.templates[0]->GetName(), "arrow");
        EXPECT_EQ(graphic.GetCursorId(2), 101);
        // Id 0 means no cursor for that player.
        EXPECT_EQ(graphic.GetCursorId(0), 0);

        // Setting the same player again unregisters the old id 101 before registering 102.
        graphic.SetCursor(2, &arrow);
        EXPECT_EQ(registry.unregistered, std::vector<int>{101});
        EXPECT_EQ(graphic.GetCursorId(2), 102);
        graphic.SetCursor(0, &arrow);
        // Setting player 0 registered 103; clearing it unregisters 103 and leaves id 0.
        graphic.SetCursor(0, nullptr);
        EXPECT_EQ(registry.unregistered, (std::vector<int>{101, 103}));
        EXPECT_EQ(graphic.GetCursorId(0), 0);
        // Player indices are 0..3.
        graphic.SetCursor(4, &arrow);
        graphic.SetCursor(-1, &arrow);
        // Indices 4 and -1 register nothing, so the count stays at the three made above.
        EXPECT_EQ(registry.templates.size(), 3u);
    }
    // The destructor releases what is left.
    EXPECT_EQ(registry.unregistered, (std::vector<int>{101, 103, 102}));
}

// The application skips the cursor lookup while no graphic holds a cursor.
TEST(GraphicCursor, LiveCursorsAreCountedPerGraphicAndPlayer)
{
    RecordingRegistry registry;
    Graphic arrow;
    // The count is global, so the test compares against its value on entry rather than against
    // zero.
    const int before = Graphic::GetLiveCursorCount();
    {
        Graphic graphic;
        graphic.SetCursor(0, &arrow);
        graphic.SetCursor(3, &arrow);
        // Setting player 3 again replaces its cursor and still counts once.
        graphic.SetCursor(3, &arrow);
        EXPECT_EQ(Graphic::GetLiveCursorCount(), before + 2);
        graphic.SetCursor(0, nullptr);
        // Clearing an empty slot a second time does not lower the count again.
        graphic.SetCursor(0, nullptr);
        EXPECT_EQ(Graphic::GetLiveCursorCount(), before + 1);
    }
    // Destroying the graphic releases its last live cursor.
    EXPECT_EQ(Graphic::GetLiveCursorCount(), before);
}

TEST(GraphicCursor, WithoutRegistryThereIsNoCursor)
{
    // Registries from earlier tests must have cleared themselves on destruction for this to hold.
    ASSERT_EQ(CursorRegistry::GetCurrent(), nullptr);
    Graphic arrow;
    auto graphic = MakeShownGraphic(Vector2(10.0f, 10.0f));
    graphic->SetCursor(0, &arrow);
    EXPECT_EQ(graphic->GetCursorId(0), 0);
    // The search also finds nothing without a registry, even at a point inside the graphic.
    EXPECT_EQ(graphic->FindCursorInContext(RenderContext(), 0, Vector2(1.0f, 1.0f)), 0u);
}

TEST(GraphicCursor, ChildCursorWinsOverParentsWhereBothContainThePoint)
{
    RecordingRegistry registry;
    Graphic arrow;
    auto parent = MakeShownGraphic(Vector2(100.0f, 100.0f));
    Graphic* child = AddChild(*parent, Vector2(0.0f, 0.0f), Vector2(50.0f, 50.0f));
    // The plain child is added after the cursor child and overlaps it at (5, 5).
    Graphic* plain = AddChild(*parent, Vector2(0.0f, 0.0f), Vector2(100.0f, 10.0f));
    parent->SetCursor(1, &arrow);
    child->SetCursor(1, &arrow);
    const uint32_t parentId = parent->GetCursorId(1);
    const uint32_t childId = child->GetCursorId(1);
    // The plain graphic holds no cursor, so the search goes on past it.
    (void)plain;

    const RenderContext context = ContextOf(*parent);
    // At (5, 5) both the parent and the child contain the point, and the child's cursor is
    // returned.
    EXPECT_EQ(parent->FindCursorInContext(context, 1, Vector2(5.0f, 5.0f)), childId);
    // At (70, 70) only the parent contains the point.
    EXPECT_EQ(parent->FindCursorInContext(context, 1, Vector2(70.0f, 70.0f)), parentId);
    // A point outside every graphic gives 0.
    EXPECT_EQ(parent->FindCursorInContext(context, 1, Vector2(170.0f, 70.0f)), 0u);
    EXPECT_EQ(parent->FindCursorInContext(context, 0, Vector2(5.0f, 5.0f)), 0u);
    // Player 9 is outside 0..3, so the search finds nothing.
    EXPECT_EQ(parent->FindCursorInContext(context, 9, Vector2(5.0f, 5.0f)), 0u);
    parent->SetVisible(false);
    // The context was computed while visible, yet the hidden parent now returns 0, so visibility
    // is checked during the search itself.
    EXPECT_EQ(parent->FindCursorInContext(context, 1, Vector2(5.0f, 5.0f)), 0u);
}

TEST(GraphicCursor, FromSkinTakesTheFirstDirectChildOfThatName)
{
    RecordingRegistry registry;
    Visual skin;
    auto* plainActor = new Actor;
    plainActor->SetName("Busy");
    // The plain Actor named Busy comes before the graphic so the lookup has to skip past a child
    // that is not a graphic.
    skin.actors.Append(plainActor);
    auto* arrow = new Graphic;
    arrow->SetName("Arrow");
    arrow->SetSize(Vector2(12.0f, 12.0f));
    skin.actors.Append(arrow);
    // The skin is a static setting; it must be cleared before this local Visual is destroyed.
    Graphic::SetSkinActor(&skin);

    Graphic graphic;
    graphic.SetCursorFromSkin(0, "Arrow");
    ASSERT_EQ(registry.templates.size(), 1u);
    // The template is a copy of the skin's child, so it carries that child's 12 x 12 size.
    EXPECT_EQ(static_cast<Graphic*>(registry.templates[0])->GetSize(), Vector2(12.0f, 12.0f));
    EXPECT_NE(graphic.GetCursorId(0), 0);
    // Not a graphic: no cursor.
    graphic.SetCursorFromSkin(0, "Busy");
    // Busy is not a graphic, so the lookup leaves player 0 with no cursor.
    EXPECT_EQ(graphic.GetCursorId(0), 0);
    graphic.SetCursorFromSkin(0, "Missing");
    EXPECT_EQ(graphic.GetCursorId(0), 0);
    Graphic::SetSkinActor(nullptr);
}

TEST(GraphicArchive, PropertiesRoundTripAndLayerIsReadButNeverWritten)
{
    // Layer and the properties after it are read from text; Size is absent and never appears on
    // output.
    auto graphic = ReadTextAs<Graphic>("\"Velk::Graphic\" {\n"
                                       "\tName \"panel\"\n"
                                       "\tLayer 5\n"
                                       "\tRotation 30.00000\n"
                                       "\tPosition [ 1.00000 2.00000 ]\n"
                                       "\tPivot [ 0.50000 0.50000 ]\n"
                                       "\tColor 0x80FF0000\n"
                                       "\tBlendMode 2\n"
                                       "\tAnchors 3\n"
                                       "\tHitTestMethod 2\n"
                                       "}\n");
    EXPECT_EQ(graphic->GetRotation(), 30.0f);
    EXPECT_EQ(graphic->GetPivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(graphic->GetColor().bgra, 0x80FF0000u);
    // BlendMode 2 reads as BLEND_ADD and HitTestMethod 2 as HIT_TEST_SKIP.
    EXPECT_EQ(graphic->GetBlendMode(), BLEND_ADD);
    EXPECT_EQ(graphic->GetAnchors(), 3u);
    EXPECT_EQ(graphic->GetHitTestMethod(), HIT_TEST_SKIP);
    // The written text matches the input with the Layer line dropped.
    EXPECT_EQ(WriteText(*graphic), "\"Velk::Graphic\" {\n"
                                   "\tName \"panel\"\n"
                                   "\tRotation 30.00000\n"
                                   "\tPosition [ 1.00000 2.00000 ]\n"
                                   "\tPivot [ 0.50000 0.50000 ]\n"
                                   "\tColor 0x80FF0000\n"
                                   "\tBlendMode 2\n"
                                   "\tAnchors 3\n"
                                   "\tHitTestMethod 2\n"
                                   "}\n");
}

TEST(GraphicArchive, KindsHaveTheirDefaults)
{
    Sticker sticker;
    // Sticker has its own default colour and hit test method, and writing one with its defaults
    // produces an empty body, so values equal to a kind's defaults are not written.
    EXPECT_EQ(sticker.GetColor().bgra, 0xFFFFFFC0u);
    EXPECT_EQ(sticker.GetHitTestMethod(), HIT_TEST_BOUNDING_RECT);
    EXPECT_EQ(WriteText(sticker), "\"Velk::Sticker\" {\n}\n");
    Visual visual;
    EXPECT_TRUE(visual.GetCompound());
    EXPECT_EQ(visual.FindTextPresenter(), nullptr);
    Graphic graphic;
    EXPECT_FALSE(graphic.GetCompound());
    // A plain Graphic is not compound, and its default size is 100 x 100.
    EXPECT_EQ(graphic.GetDefaultSize(), Vector2(100.0f, 100.0f));
}

TEST(GraphicCopies, AssignCopiesAnchoringAndInteriorSizes)
{
    auto parent = MakeShownGraphic(Vector2(64.0f, 32.0f));
    auto* source = new Graphic;
    source->SetAnchors(ANCHOR_RIGHT);
    source->SetPosition(Vector2(3.0f, 4.0f));
    // The anchored source records the parent's (64, 32) size on Append.
    parent->actors.Append(source);
    Graphic copy;
    // The copy has no parent, yet Assign brings over the recorded parent size along with position
    // and anchors.
    copy.Assign(*source);
    EXPECT_EQ(copy.GetLastParentSize(), Vector2(64.0f, 32.0f));
    EXPECT_EQ(copy.GetPosition(), Vector2(3.0f, 4.0f));
    EXPECT_EQ(copy.GetAnchors(), unsigned(ANCHOR_RIGHT));

    Actor plain;
    // Assigning from an Actor that is not a graphic raises an assertion.
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { copy.Assign(plain); }));
}

TEST(GraphicExtent, CoversTheTransformedRectangleAndChildren)
{
    auto graphic = MakeShownGraphic(Vector2(40.0f, 20.0f));
    graphic->SetPosition(Vector2(100.0f, 50.0f));
    AddChild(*graphic, Vector2(30.0f, 10.0f), Vector2(20.0f, 20.0f));
    // With false only the graphic's own transformed rectangle counts: (100, 50) to (140, 70).
    Aabb2 own = CalcActorActualExtent(*graphic, false);
    EXPECT_EQ(own.mins, Vector2(100.0f, 50.0f));
    EXPECT_EQ(own.maxs, Vector2(140.0f, 70.0f));
    // The child at local (30, 10), size 20 x 20, reaches (150, 80) in parent space, which widens
    // the extent.
    Aabb2 all = CalcActorActualExtent(*graphic, true);
    EXPECT_EQ(all.maxs, Vector2(150.0f, 80.0f));
}

TEST(GraphicTexturePaths, AtlasSuffixGivesTheRectangleAndLeavesThePath)
{
    struct Case
    {
        const char* path;
        const char* key;
        AtlasRect rect;
    };
    // The resolved key is the path lower-cased, with the extension and any atlas suffix dropped;
    // without a suffix the rectangle is the whole texture, 0 to 1 on both axes.
    const Case cases[] = {
        {"ui/button.png?000000200100", "ui/button", {0.0f, 0.0f, 0.25f, 0.125f}},
        {"ui/Button.png", "ui/button", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"a.png?400400800800", "a", {0.5f, 0.5f, 1.0f, 1.0f}},
        // "?" not 13 from the end: no suffix.
        {"b.png?00000020010", "b", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"#b", "#b", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"", "", {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        Image image;
        image.SetTexturePath(c.path);
        // The path as set is returned unchanged; only the resolved key and the rectangle are
        // derived from it.
        EXPECT_EQ(image.GetTexturePath(), c.path);
        EXPECT_EQ(image.GetResolvedPath(), c.key) << c.path;
        const AtlasRect& rect = image.GetAtlasRect();
        EXPECT_EQ(rect.minU, c.rect.minU) << c.path;
        EXPECT_EQ(rect.minV, c.rect.minV) << c.path;
        EXPECT_EQ(rect.maxU, c.rect.maxU) << c.path;
        EXPECT_EQ(rect.maxV, c.rect.maxV) << c.path;
    }
}

TEST(GraphicTexturePaths, ResolvedAgainstTheBasePathAndAgainWhenItChanges)
{
    Visual scene;
    // The base path is joined in front of the texture path and lower-cased along with it.
    scene.SetBasePath("Scenes/Main");
    auto* image = new Image;
    image->SetTexturePath("Art/Ball.png?000000400400");
    scene.actors.Append(image);
    EXPECT_EQ(image->GetResolvedPath(), "scenes/main/art/ball");
    // Changing the base path re-resolves the children already added, with no further call on the
    // image.
    scene.SetBasePath("Other");
    EXPECT_EQ(image->GetResolvedPath(), "other/art/ball");
    // MapTexCoord maps a coordinate over the whole image into the atlas rectangle, so (1, 0.5)
    // comes out as (0.5, 0.25).
    EXPECT_EQ(image->MapTexCoord(Vector2(1.0f, 0.5f)), Vector2(0.5f, 0.25f));
}

TEST(GraphicNineGrid, BordersVanishOnlyWhenNarrowerThanTheTexture)
{
    NineGrid grid;
    // The offsets are fractions of the texture: 0.25 of 16 is 4 pixels at each side, and 0.5 of 8
    // is 4 pixels at the top.
    grid.SetLeftOffset(0.25f);
    grid.SetRightOffset(0.25f);
    grid.SetTopOffset(0.5f);
    grid.SetBottomOffset(0.0f);
    // A 16 x 8 texture: borders 4 | 4 across, 4 | 0 down.
    grid.SetSize(Vector2(16.0f, 20.0f));
    NineGrid::Layout cells = grid.CalcLayout(16, 8);
    EXPECT_EQ(cells[0].maxs, Vector2(4.0f, 4.0f));
    EXPECT_EQ(cells[4].mins, Vector2(4.0f, 4.0f));
    // The centre cell spans 4..12 across and 4..20 down, and its texture coordinates run from the
    // border fractions to the far ones.
    EXPECT_EQ(cells[4].maxs, Vector2(12.0f, 20.0f));
    EXPECT_EQ(cells[4].texMins, Vector2(0.25f, 0.5f));
    EXPECT_EQ(cells[4].texMaxs, Vector2(0.75f, 1.0f));

    // A width of 15 is less than the texture's 16, so the left and right borders vanish and the
    // centre spans 0..15 with texture x 0..1; height 20 still keeps the top border.
    grid.SetSize(Vector2(15.0f, 20.0f));
    cells = grid.CalcLayout(16, 8);
    EXPECT_EQ(cells[4].mins, Vector2(0.0f, 4.0f));
    EXPECT_EQ(cells[4].maxs, Vector2(15.0f, 20.0f));
    EXPECT_EQ(cells[4].texMins, Vector2(0.0f, 0.5f));
    EXPECT_EQ(cells[4].texMaxs, Vector2(1.0f, 1.0f));

    // Mirrored on x: the x corners of every cell are negated.
    grid.SetSize(Vector2(-16.0f, 20.0f));
    cells = grid.CalcLayout(16, 8);
    // Cell 1 spans x 12..16 in the unmirrored layout and is negated to -12..-16, while its texture
    // x stays at 0.75.
    EXPECT_EQ(cells[1].mins, Vector2(-12.0f, 0.0f));
    EXPECT_EQ(cells[1].maxs, Vector2(-16.0f, 4.0f));
    EXPECT_EQ(cells[1].texMins, Vector2(0.75f, 0.0f));
}

std::string GraphicDataPath()
{
    // VELK_TEST_DATA overrides the data root; without it a path relative to the working directory
    // is used.
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/graphics";
}

class GraphicInterior : public testing::Test
{
protected:
    // The data directory is mounted before each test and unmounted after it, so scene files can be
    // loaded by bare name.
    void SetUp() override { BundleSystem::GetInstance()->MountDirectory(GraphicDataPath()); }
    void TearDown() override { BundleSystem::GetInstance()->Unmount(GraphicDataPath()); }
};

// Panel.scene is an (80, 40) graphic with a child anchored to its right
// edge at x 60; the holder is 120 wide, so the child ends at 100.
TEST_F(GraphicInterior, InteriorRootTakesTheHoldersSizeAndAnchoredChildrenFollow)
{
    std::unique_ptr<Actor> scene(CreateSceneFromFile("Holder.scene"));
    auto* holder = dynamic_cast<Graphic*>(scene->FindChild("holder"));
    ASSERT_NE(holder, nullptr);
    // The holder reports the panel's own 80 x 40 as both its interior size and its default size.
    EXPECT_EQ(holder->GetInteriorSize(), Vector2(80.0f, 40.0f));
    EXPECT_EQ(holder->GetDefaultSize(), Vector2(80.0f, 40.0f));
    auto* knob = dynamic_cast<Graphic*>(holder->FindChild("knob"));
    ASSERT_NE(knob, nullptr);
    // The y of 5 is unchanged because the anchor is on the right edge only.
    EXPECT_EQ(knob->GetPosition(), Vector2(100.0f, 5.0f));
}

} // namespace
} // namespace Velk::Testing
