// MaskedEffect: draws its next sibling (the content) clipped to and masked
// by the sibling after that (the mask). Both must be Graphics; on every
// update the effect flags them so that they do not draw themselves (an
// Image or Movie while flagged draws nothing and an Image is not hit), and
// the effect draws instead: the content's quad clipped by the mask's quad
// (both in the parent's coordinates, either may be rotated or scaled), as
// one triangle fan textured by the content's texture and modulated by the
// mask's, in the content's colour modulated by the mask's.
//
// Without two Graphic siblings after it nothing is flagged; without their
// textures, or when the quads do not overlap, nothing is drawn. A disabled
// effect does neither, and both siblings draw as usual.
#pragma once

#include "scene/Actor.hpp"

#include <vector>

namespace Velk
{

class Graphic;

class MaskedEffect : public AnimableClass<MaskedEffect, Actor>
{
public:
    void Update(int timeDelta) override;
    void RenderInContext(const RenderContext& context) override;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    // The content quad clipped by the mask quad (Sutherland-Hodgman); each
    // quad is its corners (0, 0), (1, 0), (1, 1), (0, 1) transformed. Empty
    // when fewer than three points remain.
    static std::vector<Vector2> ClipQuad(const Vector2 content[4], const Vector2 mask[4]);

    static void RegisterMembers(ClassInfo& info);

private:
    // The content and the mask when both siblings are Graphics.
    bool FindSiblings(Graphic*& content, Graphic*& mask);

    bool enabled = true;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::MaskedEffect);
