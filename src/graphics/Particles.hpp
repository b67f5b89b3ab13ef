// Particle effects: a ParticleEmitter spawns particles at a rate, each from
// one of its ParticleTemplate children picked at random; ParticlesMagnet
// graphics beside the emitter (under the same parent) pull the particles
// toward their rectangles.
//
// Particles are plain records in one contiguous array per emitter, oldest
// first; a dead particle is replaced by the last one (so the order is only
// approximately by age once particles have died). An emitter holds at most
// maxParticles live particles: credit owed beyond that is dropped, so absurd
// rates or lives cost bounded memory. A template that leaves its emitter (or
// is deleted) takes its particles with it. Main thread only.
#pragma once

#include "core/Color.hpp"
#include "core/Matrix32.hpp"
#include "core/RandomPair.hpp"
#include "graphics/Graphic.hpp"
#include "graphics/TextureSlot.hpp"

#include <string>
#include <vector>

namespace Velk
{

class ParticleTemplate;

// One point of a template's life curve: factors applied to a particle's own
// values.
struct ParticleSample
{
    int time = 0;
    float scale = 1.0f;
    float aspectRatio = 1.0f;
    float velocity = 1.0f;
    float spin = 1.0f;
    float angularVelocity = 1.0f;
    float randMotionRadius = 1.0f;
    float randMotionSpeed = 1.0f;
    float gravityAmount = 1.0f;
    float windAmount = 1.0f;
    float magnetAmount = 1.0f;
    Color color{0xFFFFFFFF};
};

struct Particle
{
    ParticleTemplate* source = nullptr;
    Vector2 position;
    float direction = 0.0f;
    float velocity = 0.0f;
    float angularVelocity = 0.0f;
    float windDirection = 0.0f;
    float windAmount = 0.0f;
    float gravityDirection = 0.0f;
    float gravityAmount = 0.0f;
    float gravitySpeed = 0.0f;
    float gravityDrift = 0.0f;
    float magnetAmount = 0.0f;
    float magnetFactor = 0.0f;
    float zoom = 1.0f;
    float currentZoom = 1.0f;
    float aspect = 1.0f;
    float currentAspect = 1.0f;
    float orientation = 0.0f;
    float spin = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    Color baseColor{0xFFFFFFFF};
    Color color{0xFFFFFFFF};
    float randMotionRadius = 0.0f;
    float randMotionSpeed = 0.0f;
    Vector2 motionPoints[4];
    float motionPhase = 0.0f;
    Vector2 motionOffset;
};

class ParticlesMagnet : public RTTIClass<ParticlesMagnet, Graphic>
{
public:
    // Draws nothing; its rectangle (0, 0)-size attracts.
    void RenderInContext(const RenderContext&) override {}

    float GetAttenuation() const { return attenuation; }
    void SetAttenuation(float value) { attenuation = value; }
    float GetStrength() const { return strength; }
    void SetStrength(float value) { strength = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    float attenuation = 0.0f;
    float strength = 1000.0f;
};

class ParticleTemplate : public AnimableClass<ParticleTemplate, Actor>
{
public:
    // Its particles die with it.
    ~ParticleTemplate() override;

    // Leaving an emitter kills the particles made from this template.
    void SetParent(Actor* newParent) override;
    // The texture for the current frame; not passed to the children.
    void AcquireResources() override { slot.Acquire(); }
    void ReleaseResources() override { slot.Release(); }
    void OnBasePathChanged() override { slot.Resolve(*this); }

    // The factors at a normalised age (0 at birth, 1 at the end of life):
    // the template's keyed timeline stretched over the life. The curve is
    // sampled at the keys of its animators the first time and never again;
    // with fewer than two keys the current property values hold.
    ParticleSample Sample(float x);

    ManagedTexture* GetTexture() const { return slot.GetTexture(); }
    const AtlasRect& GetAtlasRect() const { return slot.GetAtlasRect(); }
    const std::string& GetTexturePath() const { return slot.GetPath(); }
    void SetTexturePath(const std::string& value) { slot.SetPath(value, *this); }
    const std::string& GetResolvedPath() const { return slot.GetResolvedPath(); }

    const ParticleSample& GetBase() const { return base; }
    float GetScale() const { return base.scale; }
    void SetScale(float value) { base.scale = value; }
    float GetAspectRatio() const { return base.aspectRatio; }
    void SetAspectRatio(float value) { base.aspectRatio = value; }
    float GetVelocity() const { return base.velocity; }
    void SetVelocity(float value) { base.velocity = value; }
    float GetSpin() const { return base.spin; }
    void SetSpin(float value) { base.spin = value; }
    float GetAngularVelocity() const { return base.angularVelocity; }
    void SetAngularVelocity(float value) { base.angularVelocity = value; }
    float GetRandMotionRadius() const { return base.randMotionRadius; }
    void SetRandMotionRadius(float value) { base.randMotionRadius = value; }
    float GetRandMotionSpeed() const { return base.randMotionSpeed; }
    void SetRandMotionSpeed(float value) { base.randMotionSpeed = value; }
    float GetGravityAmount() const { return base.gravityAmount; }
    void SetGravityAmount(float value) { base.gravityAmount = value; }
    float GetWindAmount() const { return base.windAmount; }
    void SetWindAmount(float value) { base.windAmount = value; }
    float GetMagnetAmount() const { return base.magnetAmount; }
    void SetMagnetAmount(float value) { base.magnetAmount = value; }
    Color GetColor() const { return base.color; }
    void SetColor(Color value) { base.color = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    void BuildSamples();

    std::vector<ParticleSample> samples;
    bool samplesBuilt = false;
    ParticleSample base;
    TextureSlot slot;
};

class ParticleEmitter : public AnimableClass<ParticleEmitter, Graphic>
{
public:
    // Live particles one emitter holds at most.
    static constexpr int maxParticles = 65536;
    // Below this measured frame rate the emission is cut.
    static constexpr int fullRateFramesPerSecond = 45;
    static constexpr float reducedRateFactor = 0.39999998f;
    static constexpr int maxMagnets = 100;

    ParticleEmitter();

    void Update(int timeDelta) override;
    // Graphic's, but the blend mode is always the emitter's own.
    void TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    // The particles, one run of quads; the templates are not drawn.
    void RenderInContext(const RenderContext& context) override;

    // Kills the particles made from the template.
    void ForgetTemplate(const ParticleTemplate* source);

    const std::vector<Particle>& GetParticles() const { return particles; }
    int GetParticleCount() const { return static_cast<int>(particles.size()); }
    float GetEmissionCredit() const { return emissionCredit; }
    void SetEmissionCredit(float value) { emissionCredit = value; }

    EmitterShape GetShape() const { return shape; }
    void SetShape(EmitterShape value) { shape = value; }
    // Bits EMISSION_INNER and EMISSION_OUTER; with neither nothing is born.
    EmissionType GetEmissionType() const { return emissionType; }
    void SetEmissionType(EmissionType value) { emissionType = value; }
    ParticlesLinkage GetParticlesLinkage() const { return particlesLinkage; }
    void SetParticlesLinkage(ParticlesLinkage value) { particlesLinkage = value; }
    float GetNumber() const { return number; }
    void SetNumber(float value) { number = value; }
    float GetSpeed() const { return speed; }
    void SetSpeed(float value) { speed = value; }

#define VELK_PARTICLE_PAIR(Name, field)                                                            \
    RandomPair Get##Name() const                                                                   \
    {                                                                                              \
        return field;                                                                              \
    }                                                                                              \
    void Set##Name(RandomPair value)                                                               \
    {                                                                                              \
        field = value;                                                                             \
    }
    VELK_PARTICLE_PAIR(WindDirection, windDirection)
    VELK_PARTICLE_PAIR(WindAmount, windAmount)
    VELK_PARTICLE_PAIR(GravityDirection, gravityDirection)
    VELK_PARTICLE_PAIR(GravityAmount, gravityAmount)
    VELK_PARTICLE_PAIR(Orientation, orientation)
    VELK_PARTICLE_PAIR(Direction, direction)
    VELK_PARTICLE_PAIR(Life, life)
    VELK_PARTICLE_PAIR(Zoom, zoom)
    VELK_PARTICLE_PAIR(AspectRatio, aspectRatio)
    VELK_PARTICLE_PAIR(Velocity, velocity)
    VELK_PARTICLE_PAIR(Spin, spin)
    VELK_PARTICLE_PAIR(MagnetAmount, magnetAmount)
    VELK_PARTICLE_PAIR(AngularVelocity, angularVelocity)
    VELK_PARTICLE_PAIR(RandMotionRadius, randMotionRadius)
    VELK_PARTICLE_PAIR(RandMotionSpeed, randMotionSpeed)
#undef VELK_PARTICLE_PAIR

    // Whether any emitter spawns particles (live ones move and die anyway).
    static bool globalEnabled;
    static bool GetGlobalEnabled()
    {
        return globalEnabled;
    }
    static void SetGlobalEnabled(bool value)
    {
        globalEnabled = value;
    }
    // The frame rate of the last complete second, which the application
    // reports every frame; 0 (before the first second) counts as slow.
    static void SetMeasuredFramesPerSecond(int value);
    static int GetMeasuredFramesPerSecond();

    static void RegisterMembers(ClassInfo& info);

private:
    // A magnet as one update sees it: its matrices and values taken once.
    struct MagnetInfo
    {
        ParticlesMagnet* magnet;
        Matrix32 toMagnet;
        Matrix32 fromMagnet;
        Vector2 size;
        float strength;
        float attenuation;
    };

    bool Spawn(Particle& p);
    void CollectMagnets(std::vector<MagnetInfo>& out);
    static void Step(Particle& p, float dt, const MagnetInfo* magnets, int magnetCount);
    static void Pull(Particle& p, const MagnetInfo& info, float dt);

    std::vector<Particle> particles;
    // Kept between updates so that collecting them allocates nothing.
    std::vector<MagnetInfo> magnets;
    float emissionCredit = 1.0f;
    EmitterShape shape = EMITTER_POINT;
    EmissionType emissionType = EMISSION_OUTER;
    ParticlesLinkage particlesLinkage = PARTICLES_LINKAGE_PARENT;
    float number = 100.0f;
    float speed = 1.0f;
    RandomPair windDirection{0.0f, 0.0f};
    RandomPair windAmount{0.0f, 0.0f};
    RandomPair gravityDirection{90.0f, 0.0f};
    RandomPair gravityAmount{0.0f, 0.0f};
    RandomPair orientation{0.0f, 360.0f};
    RandomPair direction{0.0f, 360.0f};
    RandomPair life{1.0f, 0.0f};
    RandomPair zoom{1.0f, 0.0f};
    RandomPair aspectRatio{1.0f, 0.0f};
    RandomPair velocity{100.0f, 0.0f};
    RandomPair spin{0.0f, 0.0f};
    RandomPair magnetAmount{0.0f, 0.0f};
    RandomPair angularVelocity{0.0f, 0.0f};
    RandomPair randMotionRadius{20.0f, 0.0f};
    RandomPair randMotionSpeed{0.0f, 0.0f};
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::ParticlesMagnet);
VELK_DECLARE_CLASS(Velk::ParticleTemplate);
VELK_DECLARE_CLASS(Velk::ParticleEmitter);
