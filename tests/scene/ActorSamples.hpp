// Actor classes registered only in the actor tests.
//
// "Test::Layer" is a compound actor with an animatable float "Alpha" and an
// animatable string "Cue" whose key callback logs. Besides its registered
// members it can translate and scale its subtree, be hidden, answer hit
// tests and offer a cursor, and it writes every Update, draw, hit test,
// cursor query, resource pass, rebuild and base-path notice to one
// shared log, so that tests see
// the order in which the tree walks its actors.
#pragma once

#include "scene/Actor.hpp"

#include <string>
#include <vector>

namespace Velk::Testing
{

class Layer : public AnimableClass<Layer, Actor>
{
public:
    Layer() { SetCompound(true); }

    static std::vector<std::string> log;
    // What CheckChildren of every layer asks for; -1 accepts any count.
    static int requiredChildren;
    // The entries of the log that start with `kind`.
    static std::vector<std::string> LogOf(const std::string& kind);

    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
    const std::string& GetCue() const { return cue; }
    void SetCue(const std::string& value) { cue = value; }

    void Update(int timeDelta) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    // With requiredChildren set, the children are right only when there
    // are that many; the rebuild appends plain actors until there are.
    bool CheckChildren() override;
    void RebuildChildren() override;
    void RenderInContext(const RenderContext& context) override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    uint32_t FindCursorInContext(const RenderContext& context, int playerIndex,
                                 const Vector2& point) override;
    void TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    void CalcTransformMatrix(Matrix32& out) override;
    void OnBasePathChanged() override;
    bool IsPresented() override { return shown; }
    void OnInteriorLoaded(Object* loadedRoot) override;
    void CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren) override;

    static void RegisterMembers(ClassInfo& info);

    // Not registered: set by tests.
    Vector2 offset;
    float zoom = 1.0f;
    Color tint;
    bool shown = true;
    bool hit = false;
    uint32_t cursor = 0;
    // Corners of what the layer "draws", for extents; none when empty.
    std::vector<Vector2> corners;
    // The render contexts it was drawn in, in order.
    std::vector<RenderContext> drawnIn;

private:
    float alpha = 1.0f;
    std::string cue;
};

} // namespace Velk::Testing

VELK_DECLARE_CLASS(Velk::Testing::Layer);
