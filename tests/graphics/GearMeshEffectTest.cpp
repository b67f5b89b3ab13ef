// Gears, distortion meshes and masked effects without drawing: what a gear
// moves and what it leaves alone, how a mesh keeps its points in step with
// its grid (built, changed, read, cloned), which siblings a masked effect
// flags and how it clips one quad by another.
#include "files/BundleSystem.hpp"
#include "graphics/DistortionMesh.hpp"
#include "graphics/Gear.hpp"
#include "graphics/Image.hpp"
#include "graphics/MaskedEffect.hpp"
#include "graphics/PointObject.hpp"
#include "graphics/Spline.hpp"
#include "scene/SceneFiles.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

std::string GraphicDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/graphics";
}

template <class T>
T* AddNamed(Actor& parent, const std::string& name)
{
    auto* actor = new T;
    actor->SetName(name);
    parent.actors.Append(actor);
    return actor;
}

// A stage with a straight spline "rail" from (0, 0) to (100, 0), a graphic
// "rider" at (-5, -5) and a gear at the rail's end.
struct GearStage
{
    GearStage()
    {
        stage.SetCompound(true);
        rail = AddNamed<Spline>(stage, "rail");
        for (float x : {0.0f, 100.0f})
        {
            auto* point = new SplinePoint;
            point->SetPosition(Vector2(x, 0.0f));
            point->SetStraight(true);
            rail->actors.Append(point);
        }
        rider = AddNamed<Graphic>(stage, "rider");
        rider->SetPosition(Vector2(-5.0f, -5.0f));
        gear = AddNamed<Gear>(stage, "gear");
        gear->SetSplineName("rail");
        gear->SetWidgetName("rider");
        gear->SetSplineOffset(1.0f);
    }

    Graphic stage;
    Spline* rail;
    Graphic* rider;
    Gear* gear;
};

TEST(GearUpdate, MovesOnlyAWidgetItCanPlaceOnASplineItFinds)
{
    struct Case
    {
        const char* what;
        std::function<void(GearStage&)> change;
        Vector2 expected;
    };
    const Case cases[] = {
        {"the rail's end", [](GearStage&) {}, {100.0f, 0.0f}},
        {"no child of the spline's name",
         [](GearStage& s) { s.gear->SetSplineName("road"); },
         {-5.0f, -5.0f}},
        {"the spline's name names a graphic",
         [](GearStage& s)
         {
             s.rail->SetName("old rail");
             AddNamed<Graphic>(s.stage, "rail");
         },
         {-5.0f, -5.0f}},
        {"the first of the name is no spline",
         [](GearStage& s)
         {
             auto* impostor = new Graphic;
             impostor->SetName("rail");
             s.stage.actors.Insert(0, impostor);
         },
         {-5.0f, -5.0f}},
        {"no child of the widget's name",
         [](GearStage& s) { s.gear->SetWidgetName("nobody"); },
         {-5.0f, -5.0f}},
        {"the spline moved and turned",
         [](GearStage& s)
         {
             s.rail->SetPosition(Vector2(10.0f, 20.0f));
             s.rail->SetRotation(90.0f);
         },
         {10.0f, 120.0f}},
        {"a quarter of the way",
         [](GearStage& s) { s.gear->SetSplineOffset(0.25f); },
         {25.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        GearStage s;
        c.change(s);
        s.gear->Update(0);
        EXPECT_NEAR(s.rider->GetPosition().x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(s.rider->GetPosition().y, c.expected.y, 1e-3f) << c.what;
    }
}

TEST(GearUpdate, PlacesPointObjectsAndLeavesOtherKindsAlone)
{
    GearStage s;
    s.stage.actors.Remove(s.stage.actors.IndexOf(s.rider));
    auto* point = AddNamed<PointObject>(s.stage, "rider");
    s.gear->Update(0);
    EXPECT_EQ(point->GetPosition(), Vector2(100.0f, 0.0f));

    s.stage.actors.Remove(s.stage.actors.IndexOf(point));
    AddNamed<Actor>(s.stage, "rider");
    s.gear->Update(0);

    // A gear of its own is nothing to move, and one without a parent
    // finds nothing.
    s.gear->SetWidgetName("gear");
    s.gear->Update(0);
    Gear orphan;
    orphan.SetSplineName("rail");
    orphan.Update(0);
}

// The names of the children, in order.
std::vector<std::string> NamesOf(const Actor& actor)
{
    std::vector<std::string> names;
    for (int i = 0; i < actor.actors.GetCount(); ++i)
        names.push_back(actor.actors.GetItem(i)->GetName());
    return names;
}

TEST(DistortionMeshPoints, ChangingTheGridBuildsAFreshOneWhenThePointsNoLongerFit)
{
    DistortionMesh mesh;
    MeshPoint* centre = mesh.GetPoint(1, 1);
    ASSERT_NE(centre, nullptr);
    centre->SetPosition(Vector2(3.0f, 3.0f));
    // The same number again changes nothing.
    mesh.SetNumRows(2);
    EXPECT_EQ(mesh.GetPoint(1, 1), centre);

    mesh.SetNumRows(3);
    EXPECT_EQ(NamesOf(mesh), (std::vector<std::string>{"0;0", "0;1", "0;2", "1;0", "1;1", "1;2",
                                                       "2;0", "2;1", "2;2", "3;0", "3;1", "3;2"}));
    EXPECT_TRUE(mesh.CheckChildren());
    EXPECT_EQ(mesh.GetPoint(1, 1)->GetPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(mesh.GetPoint(2, 1)->GetAnchor(), Vector2(0.5f, 2.0f / 3.0f));
    EXPECT_EQ(mesh.GetPoint(3, 2)->GetUV(), Vector2(1.0f, 1.0f));

    mesh.SetNumCols(1);
    EXPECT_EQ(mesh.actors.GetCount(), 8);
    EXPECT_EQ(mesh.GetPoint(3, 1)->GetName(), "3;1");
    EXPECT_EQ(mesh.GetPoint(3, 2), nullptr);
    EXPECT_EQ(mesh.GetPoint(4, 0), nullptr);

    // Degenerate grids: points without cells, all at finite places.
    mesh.SetNumRows(0);
    EXPECT_EQ(NamesOf(mesh), (std::vector<std::string>{"0;0", "0;1"}));
    EXPECT_EQ(mesh.GetPoint(0, 1)->GetAnchor(), Vector2(1.0f, 0.0f));
    mesh.SetNumCols(-3);
    EXPECT_TRUE(mesh.CheckChildren());
}

TEST(DistortionMeshPoints, ReadingKeepsStoredPointsThatFitAndRebuildsOnesThatDoNot)
{
    BundleSystem::GetInstance()->MountDirectory(GraphicDataPath());
    std::unique_ptr<Actor> root(CreateSceneFromFile("MeshArchive.scene"));
    BundleSystem::GetInstance()->Unmount(GraphicDataPath());
    ASSERT_NE(root, nullptr);

    // One row of two cells, stored before its numbers in the file.
    auto& stored = dynamic_cast<DistortionMesh&>(*root->FindChild("stored"));
    EXPECT_EQ(stored.GetNumRows(), 1);
    EXPECT_EQ(stored.actors.GetCount(), 6);
    EXPECT_EQ(stored.GetPoint(0, 1)->GetPosition(), Vector2(5.0f, 6.0f));
    EXPECT_EQ(stored.GetPoint(1, 2)->GetColor().bgra, 0xFF102030u);

    // Two points for a 2 x 2 grid: a fresh grid replaces them.
    auto& shortMesh = dynamic_cast<DistortionMesh&>(*root->FindChild("short"));
    EXPECT_EQ(shortMesh.actors.GetCount(), 9);
    EXPECT_EQ(shortMesh.GetPoint(0, 0)->GetPosition(), Vector2(0.0f, 0.0f));

    // The count fits: the foreign child stays, its cell will be skipped.
    auto& foreign = dynamic_cast<DistortionMesh&>(*root->FindChild("foreign"));
    EXPECT_EQ(NamesOf(foreign), (std::vector<std::string>{"0;0", "picture", "1;0", "1;1"}));
    EXPECT_EQ(foreign.GetPoint(0, 1), nullptr);

    // A copy has the same points, not a fresh grid.
    std::unique_ptr<Actor> copy(stored.CloneRecursive());
    auto& copied = dynamic_cast<DistortionMesh&>(*copy);
    EXPECT_EQ(copied.actors.GetCount(), 6);
    EXPECT_EQ(copied.GetPoint(0, 1)->GetPosition(), Vector2(5.0f, 6.0f));
    // A plain copy has its own fresh grid of the same shape.
    std::unique_ptr<Actor> shallow(stored.Clone());
    EXPECT_EQ(shallow->actors.GetCount(), 6);
}

// A stage whose first child is a masked effect, followed by graphics.
struct EffectStage
{
    explicit EffectStage(int graphics = 3)
    {
        stage.SetCompound(true);
        effect = new MaskedEffect;
        stage.actors.Append(effect);
        for (int i = 0; i < graphics; ++i)
        {
            auto* graphic = new Graphic;
            stage.actors.Append(graphic);
            siblings.push_back(graphic);
        }
    }

    Graphic stage;
    MaskedEffect* effect;
    std::vector<Graphic*> siblings;
};

TEST(MaskedEffectUpdate, FlagsItsTwoGraphicSiblingsUntilTheirNextUpdate)
{
    {
        EffectStage s;
        s.stage.Update(0);
        EXPECT_TRUE(s.siblings[0]->GetMaskedByEffect());
        EXPECT_TRUE(s.siblings[1]->GetMaskedByEffect());
        EXPECT_FALSE(s.siblings[2]->GetMaskedByEffect());
        s.siblings[0]->Update(0);
        EXPECT_FALSE(s.siblings[0]->GetMaskedByEffect());
        // Disabled: nothing flagged on the next round.
        s.effect->SetEnabled(false);
        s.stage.Update(0);
        EXPECT_FALSE(s.siblings[0]->GetMaskedByEffect());
        EXPECT_FALSE(s.siblings[1]->GetMaskedByEffect());
    }
    {
        // One sibling only; then a mask that is no Graphic.
        EffectStage s(1);
        s.stage.Update(0);
        EXPECT_FALSE(s.siblings[0]->GetMaskedByEffect());
        s.stage.actors.Append(new Actor);
        s.stage.Update(0);
        EXPECT_FALSE(s.siblings[0]->GetMaskedByEffect());
    }
    MaskedEffect alone;
    alone.Update(0);
    alone.RenderInContext(RenderContext());
}

float AreaOf(const std::vector<Vector2>& polygon)
{
    float twice = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

struct Quad
{
    Vector2 corners[4];
};

// The corners (0, 0), (1, 0), (1, 1), (0, 1) of a graphic's rectangle.
Quad QuadOf(Vector2 position, Vector2 size, float rotation = 0.0f,
            Vector2 pivot = Vector2(0.0f, 0.0f))
{
    Graphic graphic;
    graphic.SetPosition(position);
    graphic.SetSize(size);
    graphic.SetRotation(rotation);
    graphic.SetPivot(pivot);
    Matrix32 m;
    graphic.CalcTransformMatrix(m);
    const Vector2 unit[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    Quad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = m.TransformVector(unit[i] * size);
    return quad;
}

TEST(MaskedEffectClip, KeepsThePartOfTheContentInsideTheMask)
{
    const Quad content = QuadOf({0.0f, 0.0f}, {10.0f, 10.0f});
    struct Case
    {
        const char* what;
        Quad mask;
        size_t points;
        float area;
    };
    const Case cases[] = {
        {"mask over all of it", QuadOf({-5.0f, -5.0f}, {20.0f, 20.0f}), 4, 100.0f},
        {"mask inside it", QuadOf({2.0f, 3.0f}, {4.0f, 5.0f}), 4, 20.0f},
        {"mask over its right half", QuadOf({5.0f, -5.0f}, {20.0f, 20.0f}), 4, 50.0f},
        {"mask over a corner", QuadOf({6.0f, 6.0f}, {20.0f, 20.0f}), 4, 16.0f},
        {"mask beside it", QuadOf({12.0f, 0.0f}, {5.0f, 5.0f}), 0, 0.0f},
        {"mask mirrored on one axis", QuadOf({15.0f, -5.0f}, {-10.0f, 20.0f}), 4, 50.0f},
        {"mask mirrored on both axes", QuadOf({15.0f, 15.0f}, {-10.0f, -20.0f}), 4, 50.0f},
        // A diamond reaching 6 * sqrt(2) from the centre cuts a triangle of
        // legs 10 - 6 * sqrt(2) off each corner.
        {"mask turned 45 degrees about the centre",
         QuadOf({5.0f, 5.0f}, {12.0f, 12.0f}, 45.0f, {0.5f, 0.5f}), 8, 95.41f},
        {"mask turned beside it", QuadOf({30.0f, 5.0f}, {12.0f, 12.0f}, 45.0f, {0.5f, 0.5f}), 0,
         0.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<Vector2> clipped =
            MaskedEffect::ClipQuad(content.corners, c.mask.corners);
        EXPECT_EQ(clipped.size(), c.points) << c.what;
        // The fast sine and cosine turn the mask by very nearly 45 degrees.
        EXPECT_NEAR(AreaOf(clipped), c.area, 0.1f) << c.what;
    }
}

} // namespace
} // namespace Velk::Testing
