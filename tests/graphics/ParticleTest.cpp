// Particle emitters without drawing: emission credit, spawning by shape and
// emission type, motion under gravity and magnets, templates leaving, and
// bad numbers that must neither crash nor grow without bound. Random stream
// 0 is seeded for every case.
#include "core/MathUtils.hpp"
#include "graphics/Particles.hpp"
#include "objects/ClassRegistry.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace Velk::Testing
{
namespace
{

// An emitter of size (200, 100) with one template under a parent graphic.
struct Effect
{
    std::unique_ptr<Graphic> parent = std::make_unique<Graphic>();
    ParticleEmitter* emitter = new ParticleEmitter;
    ParticleTemplate* first = new ParticleTemplate;

    Effect()
    {
        SetRand(1234, 0);
        ParticleEmitter::SetGlobalEnabled(true);
        ParticleEmitter::SetMeasuredFramesPerSecond(60);
        parent->SetCompound(true);
        parent->actors.Append(emitter);
        emitter->SetSize(Vector2(200.0f, 100.0f));
        emitter->actors.Append(first);
    }
    ~Effect() { ParticleEmitter::SetGlobalEnabled(true); }
};

struct EmissionCase
{
    const char* name;
    int framesPerSecond;
    bool enabled;
    int expectedCount;
    float expectedCredit;
};

void PrintTo(const EmissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleEmission : public ::testing::TestWithParam<EmissionCase>
{
};

TEST_P(ParticleEmission, CreditOfOneSixteenMillisecondFrame)
{
    const EmissionCase& c = GetParam();
    Effect effect;
    ParticleEmitter::SetMeasuredFramesPerSecond(c.framesPerSecond);
    ParticleEmitter::SetGlobalEnabled(c.enabled);
    effect.emitter->Update(16);
    EXPECT_EQ(effect.emitter->GetParticleCount(), c.expectedCount);
    EXPECT_NEAR(effect.emitter->GetEmissionCredit(), c.expectedCredit, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleEmission,
                         ::testing::Values(EmissionCase{"FullRate", 60, true, 2, 0.6f},
                                           EmissionCase{"BelowFortyFive", 44, true, 1, 0.64f},
                                           EmissionCase{"FirstSecond", 0, true, 1, 0.64f},
                                           EmissionCase{"GloballyDisabled", 60, false, 0, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEmitter, DefaultsAndRegisteredKinds)
{
    ParticleEmitter emitter;
    EXPECT_TRUE(emitter.GetCompound());
    EXPECT_EQ(emitter.GetShape(), EMITTER_POINT);
    EXPECT_EQ(emitter.GetEmissionType(), EMISSION_OUTER);
    EXPECT_EQ(emitter.GetParticlesLinkage(), PARTICLES_LINKAGE_PARENT);
    EXPECT_EQ(emitter.GetNumber(), 100.0f);
    EXPECT_EQ(emitter.GetEmissionCredit(), 1.0f);
    EXPECT_EQ(emitter.GetGravityDirection(), RandomPair(90.0f, 0.0f));
    EXPECT_EQ(emitter.GetDirection(), RandomPair(0.0f, 360.0f));
    EXPECT_EQ(emitter.GetRandMotionRadius(), RandomPair(20.0f, 0.0f));
    ParticlesMagnet magnet;
    EXPECT_EQ(magnet.GetStrength(), 1000.0f);
    EXPECT_EQ(magnet.GetAttenuation(), 0.0f);
    ParticleTemplate source;
    EXPECT_EQ(source.GetScale(), 1.0f);
    EXPECT_EQ(source.GetColor().bgra, 0xFFFFFFFFu);
    for (const char* name :
         {"Velk::ParticleEmitter", "Velk::ParticleTemplate", "Velk::ParticlesMagnet"})
        EXPECT_NE(ClassRegistry::GetInstance()->FindClass(name), nullptr) << name;
}

// One update of a fresh emitter (two births) and what the first particle
// looks like; velocity 100 up and no wander unless the case says otherwise.
struct BirthCase
{
    const char* name;
    std::function<void(ParticleEmitter&)> setUp;
    std::function<void(const Particle&, const ParticleEmitter&)> check;
};

void PrintTo(const BirthCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleBirth : public ::testing::TestWithParam<BirthCase>
{
};

TEST_P(ParticleBirth, FirstParticle)
{
    Effect effect;
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    GetParam().setUp(*effect.emitter);
    effect.emitter->Update(16);
    ASSERT_GE(effect.emitter->GetParticleCount(), 1);
    for (const Particle& p : effect.emitter->GetParticles())
        GetParam().check(p, *effect.emitter);
}

// 1.6 units in 16 ms at 100 units per second.
constexpr float stepLength = 1.6f;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleBirth,
    ::testing::Values(
        BirthCase{"ShortLifeRaised", [](ParticleEmitter& e) { e.SetLife(RandomPair(0.05f, 0.0f)); },
                  [](const Particle& p, const ParticleEmitter&) { EXPECT_FLOAT_EQ(p.life, 0.1f); }},
        BirthCase{"StraightUp", [](ParticleEmitter& e) { e.SetDirection(RandomPair(0.0f, 0.0f)); },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      EXPECT_NEAR(p.position.x, 100.0f, 1e-3f);
                      EXPECT_NEAR(p.position.y, 50.0f - stepLength, 1e-3f);
                  }},
        BirthCase{"InnerStraightDown",
                  [](ParticleEmitter& e)
                  {
                      e.SetDirection(RandomPair(0.0f, 0.0f));
                      e.SetEmissionType(EMISSION_INNER);
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      EXPECT_NEAR(p.position.x, 100.0f, 1e-3f);
                      EXPECT_NEAR(p.position.y, 50.0f + stepLength, 1e-3f);
                  }},
        BirthCase{"EllipseInscribed",
                  [](ParticleEmitter& e)
                  {
                      e.SetShape(EMITTER_ELLIPSE);
                      e.SetVelocity(RandomPair(0.0f, 0.0f));
                      e.SetNumber(1000.0f);
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      // The parabolic sine and cosine are within 6 % of the
                      // true ones.
                      const float dx = (p.position.x - 100.0f) / 100.0f;
                      const float dy = (p.position.y - 50.0f) / 50.0f;
                      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0f, 0.06f);
                  }},
        BirthCase{"AreaInsideRectangle",
                  [](ParticleEmitter& e)
                  {
                      e.SetShape(EMITTER_AREA);
                      e.SetVelocity(RandomPair(0.0f, 0.0f));
                      e.SetNumber(1000.0f);
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      EXPECT_GE(p.position.x, 0.0f);
                      EXPECT_LE(p.position.x, 200.0f);
                      EXPECT_GE(p.position.y, 0.0f);
                      EXPECT_LE(p.position.y, 100.0f);
                  }},
        BirthCase{"NegativeSizesKept",
                  [](ParticleEmitter& e)
                  {
                      e.SetZoom(RandomPair(-5.0f, 0.0f));
                      e.SetAspectRatio(RandomPair(-2.0f, -1.0f));
                      e.SetSize(Vector2(-200.0f, -100.0f));
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      EXPECT_EQ(p.currentZoom, -5.0f);
                      EXPECT_EQ(p.currentAspect, 0.001f);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs that must cost bounded work and memory.
struct BadInputCase
{
    const char* name;
    std::function<void(Effect&)> setUp;
    int maxCount;
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleBadInput : public ::testing::TestWithParam<BadInputCase>
{
};

TEST_P(ParticleBadInput, BoundedAndAlive)
{
    Effect effect;
    GetParam().setUp(effect);
    for (int frame = 0; frame < 50; ++frame)
        effect.emitter->Update(49);
    EXPECT_LE(effect.emitter->GetParticleCount(), GetParam().maxCount);
    EXPECT_GT(effect.emitter->GetEmissionCredit(), 0.0f);
    EXPECT_LE(effect.emitter->GetEmissionCredit(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleBadInput,
    ::testing::Values(
        BadInputCase{"NoTemplates", [](Effect& e) { delete e.first; }, 0},
        BadInputCase{"OnlyDisabledTemplate", [](Effect& e) { e.first->SetAttributes(1); }, 0},
        BadInputCase{"NoEmissionType", [](Effect& e) { e.emitter->SetEmissionType(0); }, 0},
        BadInputCase{"TemplateWithoutTexture",
                     [](Effect& e) { e.first->SetTexturePath("missing/nothing.png"); }, 1000},
        BadInputCase{"HugeRate", [](Effect& e) { e.emitter->SetNumber(1e9f); },
                     ParticleEmitter::maxParticles},
        BadInputCase{"InfiniteRate", [](Effect& e) { e.emitter->SetNumber(INFINITY); },
                     ParticleEmitter::maxParticles},
        BadInputCase{"HugeLife",
                     [](Effect& e)
                     {
                         e.emitter->SetLife(RandomPair(1e9f, 0.0f));
                         e.emitter->SetNumber(1e6f);
                     },
                     ParticleEmitter::maxParticles}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEmitter, ParticlesDieAfterTheirLife)
{
    Effect effect;
    effect.emitter->SetLife(RandomPair(0.05f, 0.0f));
    effect.emitter->Update(16);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 2);
    effect.emitter->SetNumber(0.0f);
    for (int frame = 0; frame < 7; ++frame)
        effect.emitter->Update(16);
    EXPECT_EQ(effect.emitter->GetParticleCount(), 0);
}

TEST(ParticleEmitter, GravityDisplacementGrowsWithTheCubeOfTime)
{
    Effect effect;
    effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
    effect.emitter->SetGravityAmount(RandomPair(100.0f, 0.0f));
    effect.emitter->SetLife(RandomPair(10.0f, 0.0f));
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    effect.emitter->SetEmissionCredit(1.5f);
    effect.emitter->SetNumber(0.0f);
    effect.emitter->Update(0);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
    const Vector2 start = effect.emitter->GetParticles()[0].position;
    for (int step = 0; step < 100; ++step)
        effect.emitter->Update(10);
    const Vector2 end = effect.emitter->GetParticles()[0].position;
    EXPECT_NEAR(end.x, start.x, 1e-3f);
    EXPECT_NEAR(end.y - start.y, 17.2f, 0.1f);
}

TEST(ParticleEmitter, MagnetPullsToTheNearestEdgeAndStopsOnIt)
{
    Effect effect;
    auto* magnet = new ParticlesMagnet;
    effect.parent->actors.Append(magnet);
    // The emitter's centre (100, 50) lies 10 units inside the magnet's left
    // edge.
    magnet->SetPosition(Vector2(90.0f, 0.0f));
    magnet->SetSize(Vector2(100.0f, 100.0f));
    effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
    effect.emitter->SetMagnetAmount(RandomPair(1.0f, 0.0f));
    effect.emitter->SetLife(RandomPair(10.0f, 0.0f));
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    effect.emitter->SetEmissionCredit(1.5f);
    effect.emitter->SetNumber(0.0f);
    effect.emitter->Update(0);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
    effect.emitter->Update(4);
    EXPECT_NEAR(effect.emitter->GetParticles()[0].position.x, 96.0f, 1e-2f);
    effect.emitter->Update(16);
    EXPECT_NEAR(effect.emitter->GetParticles()[0].position.x, 90.0f, 1e-3f);
    EXPECT_NEAR(effect.emitter->GetParticles()[0].position.y, 50.0f, 1e-3f);
}

TEST(ParticleEmitter, ColourCurveFadesEachParticleOverItsOwnLife)
{
    for (float lifeSeconds : {0.5f, 2.0f})
    {
        Effect effect;
        effect.first->SetColor(Color(0xFFFFFFFF));
        effect.first->animators.Create("Color")->Capture(effect.first, 0);
        effect.first->SetColor(Color(0x00FFFFFF));
        effect.first->animators.Find("Color")->Capture(effect.first, 20);
        effect.emitter->SetLife(RandomPair(lifeSeconds, 0.0f));
        effect.emitter->SetEmissionCredit(1.5f);
        effect.emitter->SetNumber(0.0f);
        effect.emitter->Update(0);
        ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
        EXPECT_EQ(effect.emitter->GetParticles()[0].color.a, 255);
        // Half the life in steps of 10 ms; the colour is sampled at the age
        // before each step.
        const int steps = static_cast<int>(lifeSeconds * 50.0f);
        for (int step = 0; step < steps; ++step)
            effect.emitter->Update(10);
        const int alpha = effect.emitter->GetParticles()[0].color.a;
        EXPECT_NEAR(alpha, 128, 6) << lifeSeconds;
    }
}

TEST(ParticleTemplate, SingleKeyIsConstant)
{
    ParticleTemplate source;
    source.SetScale(2.0f);
    source.animators.Create("Scale")->Capture(&source, 5);
    source.SetScale(3.0f);
    EXPECT_EQ(source.Sample(0.5f).scale, 2.0f);
    EXPECT_EQ(source.Sample(0.0f).scale, 2.0f);
}

TEST(ParticleEmitter, LeavingOrDeletedTemplateTakesItsParticles)
{
    Effect effect;
    auto* second = new ParticleTemplate;
    effect.emitter->actors.Append(second);
    effect.emitter->SetLife(RandomPair(100.0f, 0.0f));
    for (int frame = 0; frame < 25; ++frame)
        effect.emitter->Update(40);
    int fromFirst = 0;
    for (const Particle& p : effect.emitter->GetParticles())
        fromFirst += p.source == effect.first ? 1 : 0;
    const int total = effect.emitter->GetParticleCount();
    ASSERT_GT(fromFirst, 0);
    ASSERT_LT(fromFirst, total);

    effect.first->MoveToParent(effect.parent.get());
    EXPECT_EQ(effect.emitter->GetParticleCount(), total - fromFirst);
    for (const Particle& p : effect.emitter->GetParticles())
        EXPECT_EQ(p.source, second);

    delete second;
    EXPECT_EQ(effect.emitter->GetParticleCount(), 0);
    effect.emitter->Update(16);
    EXPECT_EQ(effect.emitter->GetParticleCount(), 0);
}

} // namespace
} // namespace Velk::Testing
