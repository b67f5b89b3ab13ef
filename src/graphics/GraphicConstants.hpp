// Constant families of the graphic actors: hit testing, anchoring, particle
// emission and text alignment.
#pragma once

namespace Velk
{

enum HitTestMethod
{
    HIT_TEST_BOUNDING_RECT = 0,
    HIT_TEST_CONTENTS = 1,
    HIT_TEST_SKIP = 2,
};

// Bit flags.
enum Anchor
{
    ANCHOR_LEFT = 1,
    ANCHOR_RIGHT = 2,
    ANCHOR_TOP = 4,
    ANCHOR_BOTTOM = 8,
    ANCHOR_CENTER_H = 16,
    ANCHOR_CENTER_V = 32,
};

enum EmitterShape
{
    EMITTER_POINT = 0,
    EMITTER_LINE = 1,
    EMITTER_ELLIPSE = 2,
    EMITTER_AREA = 3,
};

enum ParticlesLinkage
{
    PARTICLES_LINKAGE_ROOT = 0,
    PARTICLES_LINKAGE_PARENT = 1,
};

enum EmissionType
{
    EMISSION_INNER = 1,
    EMISSION_OUTER = 2,
};

} // namespace Velk

// Text alignment lives in the global namespace, as scripts see it.
enum VerticalAlignment
{
    ALIGN_VERTICAL_NONE = -1,
    ALIGN_VERTICAL_TOP = 0,
    ALIGN_VERTICAL_CENTER = 1,
    ALIGN_VERTICAL_BOTTOM = 2,
};

enum HorizontalAlignment
{
    ALIGN_HORIZONTAL_NONE = -1,
    ALIGN_HORIZONTAL_LEFT = 0,
    ALIGN_HORIZONTAL_CENTER = 1,
    ALIGN_HORIZONTAL_RIGHT = 2,
};
