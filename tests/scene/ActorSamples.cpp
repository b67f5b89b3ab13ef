/*
 * Implements the test-only Layer actor. Registration gives Alpha a float animator and Cue a string
 * animator whose key callback logs. Most overrides push one tagged line onto the shared static log
 * and then defer to Actor, so a parent's entry lands ahead of anything the base walk does with its
 * children. LogOf reads that log back filtered by prefix. The transform overrides compose a
 * zoom-and-offset matrix and a tint with the parent's context, and the extent override adds the
 * transformed corners before the base adds the rest.
 */
#include "ActorSamples.hpp"

#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Testing::Layer, "Test::Layer", &Velk::Testing::Layer::RegisterMembers);

namespace Velk::Testing
{

std::vector<std::string> Layer::log;
// Shared by every layer and not reset here, so a test that sets it has to put -1 back itself.
int Layer::requiredChildren = -1;

namespace
{

void LogCue(Object* object, Animator*, int keyIndex)
{
    // Registered only for Layer's Cue, so the object is a Layer; GetCue reads the value the key
    // has already applied.
    Layer* layer = Cast<Layer>(object);
    Layer::log.push_back("cue " + layer->GetName() + " " + layer->GetCue() + " key " +
                         std::to_string(keyIndex));
}

} // namespace

std::vector<std::string> Layer::LogOf(const std::string& kind)
{
    std::vector<std::string> entries;
    // rfind from position 0 matches only at the start, so "update" keeps "update root 7" and
    // "update doomed" narrows to that layer's updates.
    for (const std::string& entry : log)
        if (entry.rfind(kind, 0) == 0)
            entries.push_back(entry);
    return entries;
}

void Layer::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Alpha", &Layer::GetAlpha, &Layer::SetAlpha);
    info.DeclareAnimatable("Alpha", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Cue", &Layer::GetCue, &Layer::SetCue);
    info.DeclareAnimatable("Cue", &StringAnimator::GetStaticClassInfo(), &LogCue);
}

void Layer::Update(int timeDelta)
{
    log.push_back("update " + GetName() + " " + std::to_string(timeDelta));
    Actor::Update(timeDelta);
}

void Layer::AcquireResources()
{
    log.push_back("acquire " + GetName());
    Actor::AcquireResources();
}

void Layer::ReleaseResources()
{
    log.push_back("release " + GetName());
    Actor::ReleaseResources();
}

bool Layer::CheckChildren()
{
    return requiredChildren < 0 || actors.GetCount() == requiredChildren;
}

void Layer::RebuildChildren()
{
    log.push_back("rebuild " + GetName());
    // Only appends; a layer with more children than required is left as it is.
    while (actors.GetCount() < requiredChildren)
        actors.Append(new Actor);
}

void Layer::RenderInContext(const RenderContext& context)
{
    if (IsPresented())
    {
        log.push_back("render " + GetName());
        drawnIn.push_back(context);
    }
    Actor::RenderInContext(context);
}

bool Layer::HitTestInContext(const RenderContext&, const Vector2&)
{
    log.push_back("hit " + GetName());
    return hit;
}

uint32_t Layer::FindCursorInContext(const RenderContext& context, int playerIndex,
                                    const Vector2& point)
{
    log.push_back("cursor " + GetName());
    // A child's non-zero cursor wins; this layer's own cursor counts only when hit is set, and 0
    // means no cursor.
    if (const uint32_t fromChildren = Actor::FindCursorInContext(context, playerIndex, point))
        return fromChildren;
    return hit ? cursor : 0;
}

void Layer::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Matrix32 local;
    CalcTransformMatrix(local);
    out.transform = local * parentContext.transform;
    out.color = parentContext.color * tint;
    out.blendMode = parentContext.blendMode;
}

void Layer::CalcTransformMatrix(Matrix32& out)
{
    out = Matrix32(zoom, 0.0f, 0.0f, zoom, offset.x, offset.y);
}

void Layer::OnBasePathChanged()
{
    log.push_back("base path " + GetName() + " " + GetBasePath());
    Actor::OnBasePathChanged();
}

void Layer::OnInteriorLoaded(Object* loadedRoot)
{
    log.push_back("interior loaded " + GetName() + " from " + Cast<Actor>(loadedRoot)->GetName());
}

void Layer::CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren)
{
    for (const Vector2& corner : corners)
        box.IncludePoint(context.transform.TransformVector(corner));
    Actor::CalcActualExtent(box, context, includeChildren);
}

} // namespace Velk::Testing
