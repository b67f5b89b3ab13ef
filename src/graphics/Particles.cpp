/*
 * A ParticleEmitter spawns particles from randomly chosen ParticleTemplate children and moves them
 * on each update; sibling ParticlesMagnets pull them, and RenderInContext draws each one as a
 * centred textured quad. Update turns Number and Speed into emission credit, and Spawn rolls a
 * particle's own values from the emitter's RandomPairs. Step then multiplies those values by the
 * template's animated factors, sampled at age over life. Each particle holds a raw pointer to its
 * template, so a template that is reparented or destroyed makes the emitter drop its particles
 * through ForgetTemplate. measuredFramesPerSecond and globalEnabled are shared by every emitter.
 */
#include "graphics/Particles.hpp"

#include "core/MathUtils.hpp"
#include "core/SinCos.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "scene/TypedAnimator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

VELK_DEFINE_CLASS(Velk::ParticlesMagnet, "Velk::ParticlesMagnet",
                  &Velk::ParticlesMagnet::RegisterMembers);
VELK_DEFINE_CLASS(Velk::ParticleTemplate, "Velk::ParticleTemplate",
                  &Velk::ParticleTemplate::RegisterMembers);
VELK_DEFINE_CLASS(Velk::ParticleEmitter, "Velk::ParticleEmitter",
                  &Velk::ParticleEmitter::RegisterMembers);

namespace Velk
{

namespace
{

constexpr float degreesToRadians = 0.017453292519943295f;
constexpr float radiansToDegrees = 57.29577951308232f;
// Set through SetMeasuredFramesPerSecond and compared in Update against fullRateFramesPerSecond.
// It starts at 0, so until it is set, Update compares 0 against that threshold.
int measuredFramesPerSecond = 0;

// Stream 0 scaled to [0, 1].
float Unit()
{
    return static_cast<float>(Rand()) * (1.0f / 65535.0f);
}

// Spread evenly over median ± variation / 2: median 90 and variation 20 give values from 80 to
// 100.
float Uniform(const RandomPair& pair)
{
    return pair.median + pair.variation * (Unit() - 0.5f);
}

// Twelve values in [0, 1] summed, less 6, approximate a standard normal bounded to ±6. The result
// lies within median ± 6 * variation, mostly within median ± variation.
float Normal(const RandomPair& pair)
{
    float sum = 0.0f;
    for (int i = 0; i < 12; ++i)
        sum += Unit();
    return pair.median + pair.variation * (sum - 6.0f);
}

// A uniform angle with a radius of |2 * (sum - 6)|, so points fall between 0 and 12 from the
// origin, most of them near it.
Vector2 RandomPoint()
{
    float s;
    float c;
    SinCos(Unit() * 6.2831855f, s, c, false);
    float sum = 0.0f;
    for (int i = 0; i < 12; ++i)
        sum += Unit();
    const float r = std::fabs(2.0f * (sum - 6.0f));
    return Vector2(c * r, s * r);
}

// Catmull-Rom between p[1] and p[2]: t = 0 gives p[1] and t = 1 gives p[2], with p[0] and p[3]
// shaping the tangents.
Vector2 CatmullRom(const Vector2* p, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p[1] + ((p[2] - p[0]) * t + (p[0] * 2.0f - p[1] * 5.0f + p[2] * 4.0f - p[3]) * t2 +
                   (p[1] * 3.0f - p[0] - p[2] * 3.0f + p[3]) * t3) *
                      0.5f;
}

// 1 / sqrt(value) from the bit-level estimate and one Newton step.
float ApproximateInverseSqrt(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    // One Newton step refines the estimate r toward 1 / sqrt(value).
    return r * (3.0f - r * r * value) * 0.5f;
}

} // namespace

// When false, Update still uses up emission credit but never calls Spawn, so particles owed in
// that time are dropped, not deferred.
bool ParticleEmitter::globalEnabled = true;

void ParticleEmitter::SetMeasuredFramesPerSecond(int value)
{
    measuredFramesPerSecond = value;
}

int ParticleEmitter::GetMeasuredFramesPerSecond()
{
    return measuredFramesPerSecond;
}

// ---- ParticlesMagnet ----

void ParticlesMagnet::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Attenuation", &ParticlesMagnet::GetAttenuation,
                     &ParticlesMagnet::SetAttenuation);
    info.DeclareAnimatable("Attenuation", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Strength", &ParticlesMagnet::GetStrength, &ParticlesMagnet::SetStrength);
    info.DeclareAnimatable("Strength", &FloatAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::FloatProperty' { Name 'Strength' Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'Attenuation' Step 0.01 }\t]}");
}

// ---- ParticleTemplate ----

void ParticleTemplate::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("TexturePath", &ParticleTemplate::GetTexturePath,
                     &ParticleTemplate::SetTexturePath);
#define VELK_TEMPLATE_FACTOR(Name)                                                                 \
    info.AddProperty(#Name, &ParticleTemplate::Get##Name, &ParticleTemplate::Set##Name);           \
    info.DeclareAnimatable(#Name, &FloatAnimator::GetStaticClassInfo());
    // Each factor is a float the template's animators key; BuildSamples snapshots them at every
    // key, and Step multiplies them into each particle's own values.
    VELK_TEMPLATE_FACTOR(Scale)
    VELK_TEMPLATE_FACTOR(AspectRatio)
    VELK_TEMPLATE_FACTOR(Velocity)
    VELK_TEMPLATE_FACTOR(WindAmount)
    VELK_TEMPLATE_FACTOR(GravityAmount)
    VELK_TEMPLATE_FACTOR(MagnetAmount)
    VELK_TEMPLATE_FACTOR(Spin)
    VELK_TEMPLATE_FACTOR(AngularVelocity)
    VELK_TEMPLATE_FACTOR(RandMotionRadius)
    VELK_TEMPLATE_FACTOR(RandMotionSpeed)
#undef VELK_TEMPLATE_FACTOR
    info.AddProperty("Color", &ParticleTemplate::GetColor, &ParticleTemplate::SetColor);
    info.DeclareAnimatable("Color", &ColorAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, "
                     "*.dds)|*.*;*.png;*.dds' }\t\t"
                     "'Metadata::FloatProperty' { Name 'Scale' Group 1 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'AspectRatio' Group 2 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'Velocity' Group 3 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'WindAmount' Group 4 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'GravityAmount' Group 5 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'MagnetAmount' Group 6 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'Spin' Group 7 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'AngularVelocity' Group 8 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'RandMotionRadius' Group 9 Step 0.01 }\t\t"
                     "'Metadata::FloatProperty' { Name 'RandMotionSpeed' Group 9 Step 0.01 }\t\t"
                     "'Metadata::ColorProperty' { Name 'Color' Group 10 }\t]}");
}

ParticleTemplate::~ParticleTemplate()
{
    // While the emitter itself is being destroyed it is no longer one, and
    // its particles are gone already.
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(GetParent()))
        emitter->ForgetTemplate(this);
}

// Only a real change of parent drops the particles; a template set again to the same emitter keeps
// them.
void ParticleTemplate::SetParent(Actor* newParent)
{
    if (newParent != GetParent())
        if (auto* emitter = dynamic_cast<ParticleEmitter*>(GetParent()))
            emitter->ForgetTemplate(this);
    Actor::SetParent(newParent);
}

// Every key time of every animator, deduplicated and sorted by the set, becomes one sample: the
// animators are applied at that time and the whole base is copied. Afterwards base holds the last
// key's values.
void ParticleTemplate::BuildSamples()
{
    std::set<int> times;
    const int animatorCount = animators.GetCount();
    for (int i = 0; i < animatorCount; ++i)
    {
        const Animator* animator = animators[i];
        for (int key = 0; key < animator->GetKeyCount(); ++key)
            times.insert(FrameToTime(animator->GetFrameNumber(key)));
    }
    samples.clear();
    for (int time : times)
    {
        ApplyAnimators(time);
        base.time = time;
        samples.push_back(base);
    }
    samplesBuilt = true;
}

ParticleSample ParticleTemplate::Sample(float x)
{
    if (!samplesBuilt)
        BuildSamples();
    // With no keys or a single key, the template's current values serve for the whole life.
    if (samples.size() < 2)
        return base;
    // At or past the end (and for a value that is no number) the last key.
    if (!(x >= 0.0f && x < 1.0f))
        return samples.back();
    // The fraction of life is scaled onto the last key's time, and the bracketing pair is
    // interpolated. With keys at 0, 10 and 20, x = 0.3 gives t = 6, in the first pair, with f =
    // 0.6.
    const int t = static_cast<int>(static_cast<float>(samples.back().time) * x);
    for (size_t i = 0; i + 1 < samples.size(); ++i)
    {
        const ParticleSample& a = samples[i];
        const ParticleSample& b = samples[i + 1];
        if (a.time <= t && t < b.time)
        {
            const float f = static_cast<float>(t - a.time) / static_cast<float>(b.time - a.time);
            const auto mix = [f](float u, float v) { return u * (1.0f - f) + v * f; };
            ParticleSample out;
            out.time = 0;
            out.scale = mix(a.scale, b.scale);
            out.aspectRatio = mix(a.aspectRatio, b.aspectRatio);
            out.velocity = mix(a.velocity, b.velocity);
            out.spin = mix(a.spin, b.spin);
            out.angularVelocity = mix(a.angularVelocity, b.angularVelocity);
            out.randMotionRadius = mix(a.randMotionRadius, b.randMotionRadius);
            out.randMotionSpeed = mix(a.randMotionSpeed, b.randMotionSpeed);
            out.gravityAmount = mix(a.gravityAmount, b.gravityAmount);
            out.windAmount = mix(a.windAmount, b.windAmount);
            out.magnetAmount = mix(a.magnetAmount, b.magnetAmount);
            // Colour is blended byte by byte with an integer weight from 0 to 256. At f = 0.5 the
            // weight is 128, and bytes 200 and 100 give (200 * 128 + 100 * 128) >> 8 = 150.
            const uint32_t weight = static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 256.0f);
            uint32_t bgra = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const uint32_t c1 = (a.color.bgra >> shift) & 0xFF;
                const uint32_t c2 = (b.color.bgra >> shift) & 0xFF;
                bgra |= ((c1 * (256 - weight) + c2 * weight) >> 8) << shift;
            }
            out.color = Color(bgra);
            return out;
        }
    }
    return samples.back();
}

// ---- ParticleEmitter ----

void ParticleEmitter::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Shape", &ParticleEmitter::GetShape, &ParticleEmitter::SetShape);
    info.DeclareAnimatable("Shape", &EmitterShapeAnimator::GetStaticClassInfo());
    info.AddProperty("EmissionType", &ParticleEmitter::GetEmissionType,
                     &ParticleEmitter::SetEmissionType);
    info.DeclareAnimatable("EmissionType", &EmissionTypeAnimator::GetStaticClassInfo());
    info.AddProperty("ParticlesLinkage", &ParticleEmitter::GetParticlesLinkage,
                     &ParticleEmitter::SetParticlesLinkage);
    info.AddProperty("Number", &ParticleEmitter::GetNumber, &ParticleEmitter::SetNumber);
    info.DeclareAnimatable("Number", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Speed", &ParticleEmitter::GetSpeed, &ParticleEmitter::SetSpeed);
    info.DeclareAnimatable("Speed", &FloatAnimator::GetStaticClassInfo());
#define VELK_EMITTER_PAIR(Name)                                                                    \
    info.AddProperty(#Name, &ParticleEmitter::Get##Name, &ParticleEmitter::Set##Name);             \
    info.DeclareAnimatable(#Name, &RandomPairAnimator::GetStaticClassInfo());
    VELK_EMITTER_PAIR(Life)
    VELK_EMITTER_PAIR(Velocity)
    VELK_EMITTER_PAIR(Zoom)
    VELK_EMITTER_PAIR(AspectRatio)
    VELK_EMITTER_PAIR(Spin)
    VELK_EMITTER_PAIR(AngularVelocity)
    VELK_EMITTER_PAIR(Orientation)
    VELK_EMITTER_PAIR(Direction)
    VELK_EMITTER_PAIR(WindDirection)
    VELK_EMITTER_PAIR(WindAmount)
    VELK_EMITTER_PAIR(GravityDirection)
    VELK_EMITTER_PAIR(GravityAmount)
    VELK_EMITTER_PAIR(MagnetAmount)
    VELK_EMITTER_PAIR(RandMotionRadius)
    VELK_EMITTER_PAIR(RandMotionSpeed)
#undef VELK_EMITTER_PAIR
    info.SetMetadata(
        "'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
        "'Metadata::EnumProperty' { Name 'Shape' Values 'Point,Line,Ellipse,Area' }\t\t"
        "'Metadata::EnumProperty' { Name 'ParticlesLinkage' Values 'Root,Parent' }\t\t"
        "'Metadata::FloatProperty' { Name 'Number' }\t\t"
        "'Metadata::FloatProperty' { Name 'Speed' Step 0.1 }\t\t"
        "'Metadata::BitMaskProperty' { Name 'EmissionType' BitNames 'Inner,Outer' }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Direction' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Orientation' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'WindDirection' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'WindAmount' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'GravityDirection' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'GravityAmount' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'MagnetAmount' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Life' Step [ 0.1 0.1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Zoom' Step [ 0.01 0.01 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'AspectRatio' Step [ 0.01 0.01 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Velocity' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'Spin' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'AngularVelocity' Step [ 1 1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'RandMotionRadius' Step [ 0.1 0.1 ] }\t\t"
        "'Metadata::RandomPairProperty' { Name 'RandMotionSpeed' Step [ 0.1 0.1 ] }\t]}");
}

ParticleEmitter::ParticleEmitter()
{
    SetCompound(true);
}

// Particles keep a raw pointer to their template, so they must go before it does. Each match is
// replaced by the last particle, which is then checked at the same index.
void ParticleEmitter::ForgetTemplate(const ParticleTemplate* source)
{
    for (size_t i = 0; i < particles.size();)
    {
        if (particles[i].source == source)
        {
            particles[i] = particles.back();
            particles.pop_back();
        }
        else
            ++i;
    }
}

// The emitter's own blend mode overwrites whatever the base transform set.
void ParticleEmitter::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Graphic::TransformRenderContext(out, parentContext);
    out.blendMode = GetBlendMode();
}

void ParticleEmitter::Update(int timeDelta)
{
    Graphic::Update(timeDelta);
    // dt is in seconds, scaled by Speed, and credit grows by Number per second. With Number 30,
    // Speed 1 and 16 ms frames it grows by 0.48 a frame: 0.48, 0.96, 1.44, at which point one
    // particle is spawned and 0.44 is carried over.
    const float dt = static_cast<float>(timeDelta) * speed * 0.001f;
    float added = number * dt;
    if (measuredFramesPerSecond < fullRateFramesPerSecond)
        added *= reducedRateFactor;
    emissionCredit += added;
    // A non-finite credit is reset to 1, which the strict comparison below leaves unspent until
    // more credit arrives.
    if (!std::isfinite(emissionCredit))
        emissionCredit = 1.0f;

    while (emissionCredit > 1.0f)
    {
        if (static_cast<int>(particles.size()) >= maxParticles)
        {
            // Owed beyond the cap: dropped, keeping the fraction.
            const float fraction = emissionCredit - std::floor(emissionCredit);
            // At the cap, a credit of 3.7 is cut to 0.7, while a whole credit such as 3 is cut to
            // 1 rather than 0.
            emissionCredit = fraction > 0.0f ? fraction : 1.0f;
            break;
        }
        Particle p;
        // The credit is spent even when no particle results: with no children, no usable template
        // or no emission type set, those particles are lost.
        if (globalEnabled && Spawn(p))
        {
            // A zero step applies the template's first sample to zoom, aspect and colour without
            // moving the particle; magnets are not collected yet.
            Step(p, 0.0f, nullptr, 0);
            particles.push_back(p);
        }
        emissionCredit -= 1.0f;
    }

    // Magnets are gathered afresh on each update, and only when there is a parent, since
    // CollectMagnets reads the parent's children.
    magnets.clear();
    if (GetParent())
        CollectMagnets(magnets);
    // A dead particle's place is taken by the last one, not yet stepped.
    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        Step(p, dt, magnets.data(), static_cast<int>(magnets.size()));
        // A particle dies only once its age exceeds its life. The swap with the last particle
        // means particles do not keep their spawn order.
        if (p.age > p.life)
        {
            p = particles.back();
            particles.pop_back();
        }
        else
            ++i;
    }
}

bool ParticleEmitter::Spawn(Particle& p)
{
    if (actors.GetCount() == 0)
        return false;
    Matrix32 m;
    Color c;
    // Root linkage bakes the emitter's full transform and colour into the particle at spawn, so
    // later moves of the emitter do not carry it along. Parent linkage keeps m as constructed and
    // takes only the emitter's own colour; the context is applied when drawing.
    if (particlesLinkage == PARTICLES_LINKAGE_ROOT)
    {
        const RenderContext full = CalcFullRenderContext();
        m = full.transform;
        c = full.color;
    }
    else
        c = GetColor();

    p.velocity = Normal(velocity);
    p.zoom = p.currentZoom = Normal(zoom);
    // Aspect is the median times a ratio of two half-normal draws, which spreads it above and
    // below the median: a = 0.2, b = 0 gives 1.2 times, and the reverse about 0.83 times. A
    // negative variation gives no spread.
    const RandomPair spread(0.0f, aspectRatio.variation > 0.0f ? aspectRatio.variation : 0.0f);
    const float a = std::fabs(Normal(spread));
    const float b = std::fabs(Normal(spread));
    p.aspect = aspectRatio.median * (1.0f + a) / (1.0f + b);
    // The floor matters because RenderInContext divides the zoom by currentAspect.
    p.currentAspect = std::max(p.aspect, 0.001f);
    p.windDirection = Uniform(windDirection);
    p.windAmount = Normal(windAmount);
    p.gravitySpeed = p.gravityDrift = 0.0f;
    p.gravityAmount = Normal(gravityAmount);
    p.gravityDirection = Normal(gravityDirection);
    p.magnetAmount = Normal(magnetAmount);
    // Life is at least 0.1, which keeps age / life finite in Step.
    p.life = std::max(Normal(life), 0.1f);
    p.age = 0.0f;
    p.angularVelocity = Normal(angularVelocity);
    p.orientation = Uniform(orientation);
    p.spin = Normal(spin);
    p.baseColor = p.color = c;
    // The random-motion curve starts at motionPoints[1] = (0, 0), so a new particle has no offset.
    p.motionPoints[0] = RandomPoint();
    p.motionPoints[1] = Vector2(0.0f, 0.0f);
    p.motionPoints[2] = RandomPoint();
    p.motionPoints[3] = RandomPoint();
    p.randMotionRadius = Normal(randMotionRadius);
    p.randMotionSpeed = Normal(randMotionSpeed);
    p.motionPhase = 0.0f;
    p.motionOffset = Vector2(0.0f, 0.0f);

    // up is the angle, in degrees, of the emitter's local up (0, -1) through m. With an unrotated,
    // unscaled m it is atan2(-1, 0) = -90, and every direction below is relative to it.
    const Vector2 origin = m.TransformVector(Vector2(0.0f, 0.0f));
    const Vector2 upPoint = m.TransformVector(Vector2(0.0f, -1.0f));
    const float up = static_cast<float>(std::atan2(upPoint.y - origin.y, upPoint.x - origin.x) *
                                        57.29577951308232);

    const Vector2 extent = GetSize();
    Vector2 local;
    // LINE spreads along x at half height, AREA covers the whole rectangle, and POINT, also used
    // for unknown shapes, takes its centre.
    switch (shape)
    {
    case EMITTER_LINE:
        local = Vector2(extent.x * Unit(), extent.y * 0.5f);
        p.direction = Uniform(direction) + up;
        break;
    // A point on the ellipse inscribed in the size: phi = 0 gives (size.x, size.y / 2). Adding phi
    // turns the direction with the point as it goes round the ellipse.
    case EMITTER_ELLIPSE:
    {
        const float phi = Unit() * 360.0f;
        float s;
        float co;
        SinCos(phi * degreesToRadians, s, co, false);
        local = Vector2((co + 1.0f) * 0.5f * extent.x, (s + 1.0f) * 0.5f * extent.y);
        p.direction = Uniform(direction) + phi + up;
        break;
    }
    case EMITTER_AREA:
    {
        const float u1 = Unit();
        const float u2 = Unit();
        local = Vector2(extent.x * u1, extent.y * u2);
        p.direction = Uniform(direction) + up;
        break;
    }
    case EMITTER_POINT:
    default:
        local = Vector2(extent.x * 0.5f, extent.y * 0.5f);
        p.direction = Uniform(direction) + up;
        break;
    }
    p.position = m.TransformVector(local);

    p.source = nullptr;
    const int count = actors.GetCount();
    // Up to 100 random picks among the children look for a template without attribute 1. Other
    // children are skipped, and if every pick fails the particle is dropped.
    for (int tries = 0; tries < 100 && !p.source && count <= 65534; ++tries)
    {
        auto* candidate = dynamic_cast<ParticleTemplate*>(actors[static_cast<int>(Rand(count, 0))]);
        if (candidate && !candidate->GetAttribute(1))
            p.source = candidate;
    }
    if (!p.source)
        return false;

    // Inner alone reverses the direction, both flip a coin for it, outer alone keeps it, and
    // neither emits nothing.
    switch (emissionType & (EMISSION_INNER | EMISSION_OUTER))
    {
    case EMISSION_INNER:
        p.direction += 180.0f;
        break;
    case EMISSION_INNER | EMISSION_OUTER:
        if (Rand(2, 0) == 0)
            p.direction += 180.0f;
        break;
    case EMISSION_OUTER:
        break;
    default:
        return false;
    }
    return true;
}

// Only the emitter's siblings are searched, in child order and up to maxMagnets. Each entry stores
// both directions between the particles' space and the magnet's rectangle (0, 0)-size.
void ParticleEmitter::CollectMagnets(std::vector<MagnetInfo>& out)
{
    Actor* parent = GetParent();
    const int count = parent->actors.GetCount();
    for (int i = 0; i < count && static_cast<int>(out.size()) < maxMagnets; ++i)
    {
        auto* magnet = dynamic_cast<ParticlesMagnet*>(parent->actors[i]);
        if (!magnet)
            continue;
        MagnetInfo info{magnet,
                        Matrix32(),
                        Matrix32(),
                        magnet->GetSize(),
                        magnet->GetStrength(),
                        magnet->GetAttenuation()};
        // Particles are in the emitter's own coordinates: own takes them to the parent's, and the
        // inverse of the magnet's matrix takes them on into the magnet's.
        if (particlesLinkage == PARTICLES_LINKAGE_PARENT)
        {
            Matrix32 own;
            CalcTransformMatrix(own);
            Matrix32 theirs;
            magnet->CalcTransformMatrix(theirs);
            info.toMagnet = own * theirs.CalcInversed();
            info.fromMagnet = info.toMagnet.CalcInversed();
        }
        else
        {
            // Root-linked particles are in world coordinates, so the magnet's full transform is
            // used.
            info.fromMagnet = magnet->CalcFullTransformMatrix();
            info.toMagnet = info.fromMagnet.CalcInversed();
        }
        out.push_back(info);
    }
}

void ParticleEmitter::Step(Particle& p, float dt, const MagnetInfo* magnets, int magnetCount)
{
    // The sample is taken at the age before this step advances it, so a spawn step reads the first
    // key.
    const ParticleSample s = p.source->Sample(p.age / p.life);
    p.age += dt;
    float ws, wc, gs, gc, ds, dc;
    SinCos(p.windDirection * degreesToRadians, ws, wc, false);
    SinCos(p.gravityDirection * degreesToRadians, gs, gc, false);
    // All three angles are read before direction turns, so movement in this step uses the old
    // direction.
    SinCos(p.direction * degreesToRadians, ds, dc, false);
    p.direction += p.angularVelocity * s.angularVelocity * dt;
    // Gravity acceleration accumulates into gravitySpeed and that into gravityDrift; the position
    // then moves by drift times dt along the gravity direction. Wind moves at a constant rate
    // along its own direction.
    p.gravitySpeed += p.gravityAmount * s.gravityAmount * dt;
    p.gravityDrift += p.gravitySpeed * dt;
    p.position = p.position + Vector2(dc, ds) * (p.velocity * s.velocity * dt);
    p.position = p.position + Vector2(wc, ws) * (p.windAmount * s.windAmount * dt);
    p.position = p.position + Vector2(gc, gs) * (p.gravityDrift * dt);
    p.orientation += p.spin * s.spin * dt;
    // Zoom, aspect, colour and magnet factor are rebuilt from the spawn values on every step,
    // while position, direction and orientation accumulate.
    p.currentZoom = p.zoom * s.scale;
    p.currentAspect = std::max(p.aspect * s.aspectRatio, 0.001f);
    p.color = p.baseColor * s.color;
    p.magnetFactor = p.magnetAmount * s.magnetAmount;
    for (int i = 0; i < magnetCount; ++i)
        Pull(p, magnets[i], dt);

    // The random-motion offset is applied only when drawing, so it never changes position; below
    // these thresholds the last offset stays.
    const float rate = p.randMotionSpeed * s.randMotionSpeed;
    if (rate > 0.001f)
    {
        p.motionPhase += rate * dt;
        // At phase 1 the control points shift along and a new one is drawn. The curve ends at the
        // old p[2], which becomes the new p[1], so the offset stays continuous; any overshoot of
        // the phase is dropped.
        if (p.motionPhase >= 1.0f)
        {
            p.motionPoints[0] = p.motionPoints[1];
            p.motionPoints[1] = p.motionPoints[2];
            p.motionPoints[2] = p.motionPoints[3];
            p.motionPoints[3] = RandomPoint();
            p.motionPhase = 0.0f;
        }
        const float radius = p.randMotionRadius * s.randMotionRadius;
        if (radius > 0.001f)
            p.motionOffset = CatmullRom(p.motionPoints, p.motionPhase) * radius;
    }
}

// The target is the nearest point of the magnet's rectangle: a particle outside is clamped onto
// it, and one strictly inside is moved to its nearest edge.
void ParticleEmitter::Pull(Particle& p, const MagnetInfo& info, float dt)
{
    Vector2 q = info.toMagnet.TransformVector(p.position);
    const float w = info.size.x;
    const float h = info.size.y;
    if (q.x > 0.0f && q.x < w && q.y > 0.0f && q.y < h)
    {
        const float r = w - q.x;
        const float b = h - q.y;
        // Distances to the left, top, right and bottom edges are compared strictly, and any tie
        // goes to the bottom edge.
        if (q.x < q.y && q.x < r && q.x < b)
            q.x = 0.0f;
        else if (q.y < q.x && q.y < r && q.y < b)
            q.y = 0.0f;
        else if (r < q.x && r < q.y && r < b)
            q.x = w;
        else
            q.y = h;
    }
    else
    {
        q.x = q.x < 0.0f ? 0.0f : (q.x > w ? w : q.x);
        q.y = q.y < 0.0f ? 0.0f : (q.y > h ? h : q.y);
    }
    const Vector2 target = info.fromMagnet.TransformVector(q);
    Vector2 d = target - p.position;
    const float lengthSquared = d.x * d.x + d.y * d.y;
    if (lengthSquared > 0.0f)
        d = d * ApproximateInverseSqrt(lengthSquared);
    float strength = info.strength;
    const float attenuation = info.attenuation;
    // Strength falls with distance raised to the attenuation: with attenuation 1 and the target 10
    // away, strength is divided by pow(100, 0.5) = 10.
    if (attenuation > 0.0001f)
        strength = strength / std::pow(lengthSquared, attenuation * 0.5f);
    const float step = p.magnetFactor * strength * dt;
    // A pull that reaches the target puts the particle on it: through the
    // approximate normalisation it could end a little past it.
    if (step * step > lengthSquared)
        p.position = target;
    else
        p.position = p.position + d * step;
}

// Parent linkage draws inside the emitter's context, colour included. Root linkage only sets the
// blend mode, since positions and colour were made global at spawn.
void ParticleEmitter::RenderInContext(const RenderContext& context)
{
    if (!IsPresented() || !gRenderer || particles.empty())
        return;
    PlatformRenderer& renderer = *gRenderer;
    const bool parentLinked = particlesLinkage == PARTICLES_LINKAGE_PARENT;
    if (parentLinked)
        renderer.PushRenderContext(context);
    else
        renderer.SetBlendMode(context.blendMode);
    const int combine = context.blendMode == BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL;
    // Consecutive quads of one texture reach the device as one draw call.
    // Particles of one template come in runs: its texture, size and
    // coordinates are looked up once a run.
    const ParticleTemplate* source = nullptr;
    ManagedTexture* texture = nullptr;
    Vector2 size;
    Vector2 texMins;
    Vector2 texMaxs;
    for (const Particle& p : particles)
    {
        if (p.source != source)
        {
            source = p.source;
            texture = source->GetTexture();
            if (texture)
            {
                const AtlasRect& rect = source->GetAtlasRect();
                // A quad's base size is the template texture's pixel size times its atlas span,
                // and its texture corners are the atlas coordinates.
                size = Vector2(texture->GetWidth() * std::max(rect.maxU - rect.minU, 0.0f),
                               texture->GetHeight() * std::max(rect.maxV - rect.minV, 0.0f));
                texMins = Vector2(rect.minU, rect.minV);
                texMaxs = Vector2(rect.maxU, rect.maxV);
            }
        }
        if (!texture)
            continue;
        const Color color = parentLinked ? p.color * context.color : p.color;
        if (color.a < 4)
            continue;
        // Aspect stretches one axis and squeezes the other: zoom 2 and aspect 4 scale the quad by
        // (8, 0.5).
        renderer.DrawTexturedRectCentered(
            texture, p.position + p.motionOffset, size, texMins, texMaxs, p.orientation,
            Vector2(p.currentZoom * p.currentAspect, p.currentZoom / p.currentAspect), color,
            combine);
    }
    if (parentLinked)
        renderer.PopRenderContext();
}

} // namespace Velk
