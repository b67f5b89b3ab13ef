// Particle emitters without drawing: emission credit, spawning by shape and
// emission type, motion under gravity and magnets, templates leaving, and
// bad numbers that must neither crash nor grow without bound. Random stream
// 0 is seeded for every case.
#include "core/MathUtils.hpp"
#include "graphics/Particles.hpp"
#include "objects/ClassRegistry.hpp"
#include "scene/TypedAnimator.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

    // Only the parent is held by a smart pointer. The emitter and the template are appended as
    // actors and reached later through these raw pointers, which the bad-input and
    // template-leaving tests also use to delete or move the template.
    Effect()
    {
        // The random seed, the measured rate and the enabled flag are static settings that any
        // earlier test may have changed, so every Effect resets all three. At 60 measured frames
        // per second the emitter runs at its full rate, as the FullRate emission case shows.
        SetRand(1234, 0);
        ParticleEmitter::SetGlobalEnabled(true);
        ParticleEmitter::SetMeasuredFramesPerSecond(60);
        parent->SetCompound(true);
        parent->actors.Append(emitter);
        emitter->SetSize(Vector2(200.0f, 100.0f));
        emitter->actors.Append(first);
    }
    // Turns emission back on, so a case that disables it globally does not leave every later
    // emitter in the run silent.
    ~Effect() { ParticleEmitter::SetGlobalEnabled(true); }
};

// One frame's expected outcome for a given measured frame rate and global switch.
struct EmissionCase
{
    const char* name;
    int framesPerSecond;
    bool enabled;
    int expectedCount;
    // The credit left over after the frame's births.
    float expectedCredit;
};

// Gives gtest the case's name to print in failure messages, instead of the struct's raw bytes.
void PrintTo(const EmissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleEmission : public ::testing::TestWithParam<EmissionCase>
{
};

// Worked numbers for the cases: the default credit is 1.0, and 100 per second over 0.016 s adds
// 1.6, making 2.6. Two births then leave 0.6. Below 45 measured frames per second, and at 0 before
// any measurement, the cases expect only 0.64 to be added, 40 % of 1.6. That gives 1.64, one birth
// and 0.64 left over.
TEST_P(ParticleEmission, CreditOfOneSixteenMillisecondFrame)
{
    const EmissionCase& c = GetParam();
    Effect effect;
    // These must come after Effect's constructor, which sets 60 frames per second and enables
    // emission.
    ParticleEmitter::SetMeasuredFramesPerSecond(c.framesPerSecond);
    ParticleEmitter::SetGlobalEnabled(c.enabled);
    effect.emitter->Update(16);
    EXPECT_EQ(effect.emitter->GetParticleCount(), c.expectedCount);
    EXPECT_NEAR(effect.emitter->GetEmissionCredit(), c.expectedCredit, 1e-4f);
}

// Each instance is named after its case's name field, so those names must be unique identifiers.
// The GloballyDisabled case still ends at 0.6, so the credit is spent on the frame even though no
// particle appears.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleEmission,
                         ::testing::Values(EmissionCase{"FullRate", 60, true, 2, 0.6f},
                                           EmissionCase{"BelowFortyFive", 44, true, 1, 0.64f},
                                           EmissionCase{"FirstSecond", 0, true, 1, 0.64f},
                                           EmissionCase{"GloballyDisabled", 60, false, 0, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEmitter, DefaultsAndRegisteredKinds)
{
    // A bare emitter, with no parent and no templates, so only constructor defaults are seen.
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
    EXPECT_EQ(emitter.GetSpeed(), 1.0f);
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    // Pairs each RandomPair getter, as a member pointer, with its expected default. The loop below
    // can then check all of them the same way.
    const std::pair<RandomPair (ParticleEmitter::*)() const, RandomPair> pairs[] = {
        {&ParticleEmitter::GetWindDirection, {0.0f, 0.0f}},
        {&ParticleEmitter::GetWindAmount, {0.0f, 0.0f}},
        {&ParticleEmitter::GetGravityDirection, {90.0f, 0.0f}},
        {&ParticleEmitter::GetGravityAmount, {0.0f, 0.0f}},
        {&ParticleEmitter::GetOrientation, {0.0f, 360.0f}},
        {&ParticleEmitter::GetDirection, {0.0f, 360.0f}},
        {&ParticleEmitter::GetLife, {1.0f, 0.0f}},
        {&ParticleEmitter::GetZoom, {1.0f, 0.0f}},
        {&ParticleEmitter::GetAspectRatio, {1.0f, 0.0f}},
        {&ParticleEmitter::GetVelocity, {100.0f, 0.0f}},
        {&ParticleEmitter::GetSpin, {0.0f, 0.0f}},
        {&ParticleEmitter::GetMagnetAmount, {0.0f, 0.0f}},
        {&ParticleEmitter::GetAngularVelocity, {0.0f, 0.0f}},
        {&ParticleEmitter::GetRandMotionRadius, {20.0f, 0.0f}},
        {&ParticleEmitter::GetRandMotionSpeed, {0.0f, 0.0f}},
    };
    // Median and variation are compared separately, and the index is streamed, so a failure names
    // both the entry and the field that differs.
    for (size_t i = 0; i < std::size(pairs); ++i)
    {
        const RandomPair value = (emitter.*pairs[i].first)();
        EXPECT_EQ(value.median, pairs[i].second.median) << "pair " << i;
        EXPECT_EQ(value.variation, pairs[i].second.variation) << "pair " << i;
    }
    ParticlesMagnet magnet;
    EXPECT_EQ(magnet.GetStrength(), 1000.0f);
    EXPECT_EQ(magnet.GetAttenuation(), 0.0f);
    ParticleTemplate source;
    EXPECT_EQ(source.GetScale(), 1.0f);
    EXPECT_EQ(source.GetColor().bgra, 0xFFFFFFFFu);
    // Every multiplier on a fresh template is 1.0, which leaves the emitter's amounts as they are.
    // The WindWestHalvedByTemplate case shows a factor of 0.5 halving the emitter's wind.
    for (float factor :
         {source.GetAspectRatio(), source.GetVelocity(), source.GetSpin(),
          source.GetAngularVelocity(), source.GetRandMotionRadius(), source.GetRandMotionSpeed(),
          source.GetGravityAmount(), source.GetWindAmount(), source.GetMagnetAmount()})
        EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(source.GetBase().time, 0);
    EXPECT_EQ(source.GetTexturePath(), "");
    EXPECT_EQ(source.GetTexture(), nullptr);
    EXPECT_EQ(source.GetAtlasRect().minU, 0.0f);
    EXPECT_EQ(source.GetAtlasRect().minV, 0.0f);
    EXPECT_EQ(source.GetAtlasRect().maxU, 1.0f);
    EXPECT_EQ(source.GetAtlasRect().maxV, 1.0f);
    // Each of the three classes must be registered under its namespace-qualified name.
    for (const char* name :
         {"Velk::ParticleEmitter", "Velk::ParticleTemplate", "Velk::ParticlesMagnet"})
        EXPECT_NE(ClassRegistry::GetInstance()->FindClass(name), nullptr) << name;
}

// The members each class registers, in archive order, with the animator
// class of the animatable ones (null for the others), and the editor's
// description of them.
struct MemberTable
{
    const char* className;
    // Member names in registration order, each paired with its expected animator class or null.
    std::vector<std::pair<const char*, ClassInfo*>> members;
};

TEST(ParticleEmitter, MembersInOrderWithTheirAnimators)
{
    // Shorthands for the two animator classes that most members share.
    ClassInfo* pairs = &RandomPairAnimator::GetStaticClassInfo();
    ClassInfo* floats = &FloatAnimator::GetStaticClassInfo();
    const MemberTable tables[] = {
        {"Velk::ParticleEmitter",
         {{"Shape", &EmitterShapeAnimator::GetStaticClassInfo()},
          {"EmissionType", &EmissionTypeAnimator::GetStaticClassInfo()},
          {"ParticlesLinkage", nullptr},
          {"Number", floats},
          {"Speed", floats},
          {"Life", pairs},
          {"Velocity", pairs},
          {"Zoom", pairs},
          {"AspectRatio", pairs},
          {"Spin", pairs},
          {"AngularVelocity", pairs},
          {"Orientation", pairs},
          {"Direction", pairs},
          {"WindDirection", pairs},
          {"WindAmount", pairs},
          {"GravityDirection", pairs},
          {"GravityAmount", pairs},
          {"MagnetAmount", pairs},
          {"RandMotionRadius", pairs},
          {"RandMotionSpeed", pairs}}},
        {"Velk::ParticleTemplate",
         {{"TexturePath", nullptr},
          {"Scale", floats},
          {"AspectRatio", floats},
          {"Velocity", floats},
          {"WindAmount", floats},
          {"GravityAmount", floats},
          {"MagnetAmount", floats},
          {"Spin", floats},
          {"AngularVelocity", floats},
          {"RandMotionRadius", floats},
          {"RandMotionSpeed", floats},
          {"Color", &ColorAnimator::GetStaticClassInfo()}}},
        {"Velk::ParticlesMagnet", {{"Attenuation", floats}, {"Strength", floats}}},
    };
    for (const MemberTable& table : tables)
    {
        ClassInfo* info = ClassRegistry::GetInstance()->FindClass(table.className);
        // ASSERT ends the test here, so the null info is never dereferenced below.
        ASSERT_NE(info, nullptr) << table.className;
        std::vector<PropertyInfo*> properties;
        info->GetProperties(properties, false);
        // Asserting equal sizes keeps the indexed loop below inside both vectors.
        ASSERT_EQ(properties.size(), table.members.size()) << table.className;
        for (size_t i = 0; i < properties.size(); ++i)
        {
            EXPECT_EQ(properties[i]->GetName(), table.members[i].first) << table.className;
            // A member that is not animatable yields null. It must then match a null table entry,
            // such as ParticlesLinkage or TexturePath.
            const AnimatableProperty* animatable = FindAnimatableProperty(properties[i]);
            EXPECT_EQ(animatable ? animatable->animatorClass : nullptr, table.members[i].second)
                << table.className << " " << table.members[i].first;
        }
    }
}

TEST(ParticleEmitter, EditorDescriptions)
{
    // The magnet's description is compared whole. It lists Strength before Attenuation, the
    // reverse of the registered order in the member table, so the editor's order is kept apart
    // from the archive order.
    EXPECT_EQ(ParticlesMagnet::GetStaticClassInfo().GetMetadata(),
              "'Metadata::Class' {\tName 'Velk::ParticlesMagnet'\tProperties [\t\t"
              "'Metadata::FloatProperty' { Name 'Strength' Step 0.01 }\t\t"
              "'Metadata::FloatProperty' { Name 'Attenuation' Step 0.01 }\t]}");
    // Whole entries, in order, and the count of named entries (the class's
    // own name included).
    const struct
    {
        // The class's metadata text, searched by the loop below.
        const std::string& text;
        std::vector<std::string> entries;
        // Expected count of "Name '" occurrences: one per property plus the class itself.
        int names;
    } cases[] = {
        {ParticleEmitter::GetStaticClassInfo().GetMetadata(),
         {"'Metadata::Class' {\tName 'Velk::ParticleEmitter'\tProperties [\t\t"
          "'Metadata::EnumProperty' { Name 'Shape' Values 'Point,Line,Ellipse,Area' }\t\t"
          "'Metadata::EnumProperty' { Name 'ParticlesLinkage' Values 'Root,Parent' }\t\t"
          "'Metadata::FloatProperty' { Name 'Number' }\t\t"
          "'Metadata::FloatProperty' { Name 'Speed' Step 0.1 }\t\t"
          "'Metadata::BitMaskProperty' { Name 'EmissionType' BitNames 'Inner,Outer' }\t\t"
          "'Metadata::RandomPairProperty' { Name 'Direction' Step [ 1 1 ] }\t\t",
          "'Metadata::RandomPairProperty' { Name 'MagnetAmount' Step [ 1 1 ] }\t\t"
          "'Metadata::RandomPairProperty' { Name 'Life' Step [ 0.1 0.1 ] }\t\t"
          "'Metadata::RandomPairProperty' { Name 'Zoom' Step [ 0.01 0.01 ] }\t\t"
          "'Metadata::RandomPairProperty' { Name 'AspectRatio' Step [ 0.01 0.01 ] }\t\t"
          "'Metadata::RandomPairProperty' { Name 'Velocity' Step [ 1 1 ] }\t\t",
          "'Metadata::RandomPairProperty' { Name 'RandMotionSpeed' Step [ 0.1 0.1 ] }\t]}"},
         21},
        {ParticleTemplate::GetStaticClassInfo().GetMetadata(),
         {"'Metadata::Class' {\tName 'Velk::ParticleTemplate'\tProperties [\t\t"
          "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, "
          "*.dds)|*.*;*.png;*.dds' }\t\t"
          "'Metadata::FloatProperty' { Name 'Scale' Group 1 Step 0.01 }\t\t",
          "'Metadata::FloatProperty' { Name 'MagnetAmount' Group 6 Step 0.01 }\t\t",
          "'Metadata::FloatProperty' { Name 'RandMotionRadius' Group 9 Step 0.01 }\t\t"
          "'Metadata::FloatProperty' { Name 'RandMotionSpeed' Group 9 Step 0.01 }\t\t"
          "'Metadata::ColorProperty' { Name 'Color' Group 10 }\t]}"},
         13},
    };
    for (const auto& c : cases)
    {
        // Each search starts where the previous entry ended. The entries must therefore appear in
        // the listed order without overlapping, while the gaps may hold properties not spelled
        // out.
        size_t at = 0;
        for (const std::string& entry : c.entries)
        {
            const size_t found = c.text.find(entry, at);
            ASSERT_NE(found, std::string::npos) << entry << "\nin " << c.text;
            at = found + entry.size();
        }
        // The last entry must reach the end of the text, so nothing may follow the closing
        // bracket.
        EXPECT_EQ(at, c.text.size());
        // Counts every occurrence of the marker, restarting one character past each hit.
        int names = 0;
        for (size_t i = c.text.find("Name '"); i != std::string::npos;
             i = c.text.find("Name '", i + 1))
            ++names;
        EXPECT_EQ(names, c.names);
    }
}

// One update of a fresh emitter (two births) and what the first particle
// looks like; velocity 100 up and no wander unless the case says otherwise.
struct BirthCase
{
    const char* name;
    // Adjusts the emitter after the Effect's defaults and before the single update.
    std::function<void(ParticleEmitter&)> setUp;
    // Run on every particle born in the frame, not just the first.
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
    // Wander is zeroed before setUp, so positions come out exact unless a case sets it again.
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    GetParam().setUp(*effect.emitter);
    // 16 ms at the default 100 per second on a credit of 1.0 gives two births.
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
                      // The point shape births at the centre (100, 50) of the 200 by 100 box.
                      // Direction 0 moves up, so y falls by one step of 1.6 during the birth
                      // frame.
                      EXPECT_NEAR(p.position.x, 100.0f, 1e-3f);
                      EXPECT_NEAR(p.position.y, 50.0f - stepLength, 1e-3f);
                  }},
        BirthCase{"InnerStraightDown",
                  [](ParticleEmitter& e)
                  {
                      // With the same direction, the inner emission type reverses travel, so y
                      // rises by one step instead.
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
                      // Zero velocity leaves each particle on its birth point. 1000 per second
                      // gives 1 + 16 = 17 particles to check.
                      e.SetVelocity(RandomPair(0.0f, 0.0f));
                      e.SetNumber(1000.0f);
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      // The parabolic sine and cosine are within 6 % of the
                      // true ones.
                      const float dx = (p.position.x - 100.0f) / 100.0f;
                      const float dy = (p.position.y - 50.0f) / 50.0f;
                      // Dividing by the half-axes 100 and 50 maps the ellipse onto the unit
                      // circle, so every birth point lies at radius 1.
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
                      // Area births may fall anywhere in the 200 by 100 box, edges included.
                      EXPECT_GE(p.position.x, 0.0f);
                      EXPECT_LE(p.position.x, 200.0f);
                      EXPECT_GE(p.position.y, 0.0f);
                      EXPECT_LE(p.position.y, 100.0f);
                  }},
        BirthCase{"NegativeSizesKept",
                  [](ParticleEmitter& e)
                  {
                      // Negative zoom, aspect and size must not crash. The zoom of −5 is kept,
                      // while the aspect, with median −2 and variation −1, is clamped to 0.001.
                      e.SetZoom(RandomPair(-5.0f, 0.0f));
                      e.SetAspectRatio(RandomPair(-2.0f, -1.0f));
                      e.SetSize(Vector2(-200.0f, -100.0f));
                  },
                  [](const Particle& p, const ParticleEmitter&)
                  {
                      EXPECT_EQ(p.currentZoom, -5.0f);
                      // Exact equality holds because the clamp stores the constant itself.
                      EXPECT_EQ(p.currentAspect, 0.001f);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs that must cost bounded work and memory.
struct BadInputCase
{
    const char* name;
    std::function<void(Effect&)> setUp;
    // Upper bound on the live particle count after the run.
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
    // 50 frames of 49 ms cover 2.45 s, long enough for the huge rates to reach the cap many times
    // over.
    for (int frame = 0; frame < 50; ++frame)
        effect.emitter->Update(49);
    EXPECT_LE(effect.emitter->GetParticleCount(), GetParam().maxCount);
    // The credit must stay within (0, 1] whether births are suppressed or capped, so unspent
    // credit is never banked for later frames.
    EXPECT_GT(effect.emitter->GetEmissionCredit(), 0.0f);
    EXPECT_LE(effect.emitter->GetEmissionCredit(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleBadInput,
    ::testing::Values(
        BadInputCase{"NoTemplates", [](Effect& e) { delete e.first; }, 0},
        BadInputCase{"OnlyDisabledTemplate", [](Effect& e) { e.first->SetAttributes(1); }, 0},
        BadInputCase{"NoEmissionType",
                     [](Effect& e) { e.emitter->SetEmissionType(static_cast<EmissionType>(0)); },
                     0},
        BadInputCase{"TemplateWithoutTexture",
                     [](Effect& e) { e.first->SetTexturePath("missing/nothing.png"); }, 1000},
        BadInputCase{"HugeRate", [](Effect& e) { e.emitter->SetNumber(1e9f); },
                     ParticleEmitter::maxParticles},
        BadInputCase{"InfiniteRate", [](Effect& e) { e.emitter->SetNumber(INFINITY); },
                     ParticleEmitter::maxParticles},
        BadInputCase{"HugeLife",
                     [](Effect& e)
                     {
                         // A life of 1e9 s means nothing ever dies, and 1e6 per second asks for
                         // about 49,000 births a frame, so only the cap limits the count.
                         e.emitter->SetLife(RandomPair(1e9f, 0.0f));
                         e.emitter->SetNumber(1e6f);
                     },
                     ParticleEmitter::maxParticles}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEmitter, ParticlesDieAfterTheirLife)
{
    Effect effect;
    // The requested 0.05 s is raised to 0.1 s, as the ShortLifeRaised case shows.
    effect.emitter->SetLife(RandomPair(0.05f, 0.0f));
    effect.emitter->Update(16);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 2);
    // A rate of zero stops further births, so the count can only fall.
    effect.emitter->SetNumber(0.0f);
    // Eight frames of 16 ms take the particles to 128 ms, past their 100 ms life.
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
    // A credit of 1.5 with a zero rate and a zero-length update gives exactly one birth. The 0.5
    // left over never reaches a second one. Later tests reuse this setup.
    effect.emitter->SetEmissionCredit(1.5f);
    effect.emitter->SetNumber(0.0f);
    effect.emitter->Update(0);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
    const Vector2 start = effect.emitter->GetParticles()[0].position;
    // 100 steps of 10 ms make one second.
    for (int step = 0; step < 100; ++step)
        effect.emitter->Update(10);
    const Vector2 end = effect.emitter->GetParticles()[0].position;
    // The default gravity direction of 90 points along +y, so x never changes and the whole
    // displacement shows in y.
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
    // The magnet covers x from 90 to 190 and y from 0 to 100.
    magnet->SetSize(Vector2(100.0f, 100.0f));
    effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
    // Amount 1 times the default strength of 1000. The expected 4 units in 4 ms is a pull of 1000
    // units per second.
    effect.emitter->SetMagnetAmount(RandomPair(1.0f, 0.0f));
    effect.emitter->SetLife(RandomPair(10.0f, 0.0f));
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    effect.emitter->SetEmissionCredit(1.5f);
    effect.emitter->SetNumber(0.0f);
    effect.emitter->Update(0);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
    // The left edge is 10 away from the centre, the top and bottom edges 50, the right edge 90.
    // The particle therefore moves left, from 100 to 96.
    effect.emitter->Update(4);
    EXPECT_NEAR(effect.emitter->GetParticles()[0].position.x, 96.0f, 1e-2f);
    // 16 more milliseconds would carry it 16 units, past the edge at 90, but it stops on the edge.
    // y stays at 50.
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
        // Keys at time 0 (opaque white) and time 20 (alpha 0). Create makes the colour animator
        // and Find returns it for the second key.
        effect.first->animators.Create("Color")->Capture(effect.first, 0);
        effect.first->SetColor(Color(0x00FFFFFF));
        effect.first->animators.Find("Color")->Capture(effect.first, 20);
        effect.emitter->SetLife(RandomPair(lifeSeconds, 0.0f));
        effect.emitter->SetEmissionCredit(1.5f);
        effect.emitter->SetNumber(0.0f);
        effect.emitter->Update(0);
        ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
        // A newborn of age 0 takes the first key's colour.
        EXPECT_EQ(effect.emitter->GetParticles()[0].color.a, 255);
        // Half the life in steps of 10 ms; the colour is sampled at the age
        // before each step.
        const int steps = static_cast<int>(lifeSeconds * 50.0f);
        // A 0.5 s life gives 25 steps (0.25 s) and a 2 s life gives 100 steps (1 s). Both are half
        // a life, so the same key span is stretched over each particle's own life.
        for (int step = 0; step < steps; ++step)
            effect.emitter->Update(10);
        const int alpha = effect.emitter->GetParticles()[0].color.a;
        // About 128 is halfway down from 255. The tolerance of 6 allows for the colour being
        // sampled before the last step.
        EXPECT_NEAR(alpha, 128, 6) << lifeSeconds;
    }
}

TEST(ParticleTemplate, SingleKeyIsConstant)
{
    ParticleTemplate source;
    source.SetScale(2.0f);
    // A single key, capturing a scale of 2 at time 5.
    source.animators.Create("Scale")->Capture(&source, 5);
    source.SetScale(3.0f);
    // After the live value is changed to 3, sampling both before and after the key still gives 2.
    // A lone key therefore overrides the property at every time.
    EXPECT_EQ(source.Sample(0.5f).scale, 2.0f);
    EXPECT_EQ(source.Sample(0.0f).scale, 2.0f);
}

TEST(ParticleEmitter, LeavingOrDeletedTemplateTakesItsParticles)
{
    Effect effect;
    auto* second = new ParticleTemplate;
    effect.emitter->actors.Append(second);
    // A 100 s life means nothing dies. 25 frames of 40 ms make one second, about 101 births shared
    // between the two templates.
    effect.emitter->SetLife(RandomPair(100.0f, 0.0f));
    for (int frame = 0; frame < 25; ++frame)
        effect.emitter->Update(40);
    int fromFirst = 0;
    for (const Particle& p : effect.emitter->GetParticles())
        fromFirst += p.source == effect.first ? 1 : 0;
    const int total = effect.emitter->GetParticleCount();
    // Both templates must own some particles, so each removal below has a visible effect.
    ASSERT_GT(fromFirst, 0);
    ASSERT_LT(fromFirst, total);

    // Moving a template out of the emitter drops exactly its particles at once, without waiting
    // for an Update.
    effect.first->MoveToParent(effect.parent.get());
    EXPECT_EQ(effect.emitter->GetParticleCount(), total - fromFirst);
    for (const Particle& p : effect.emitter->GetParticles())
        EXPECT_EQ(p.source, second);

    // Deleting the last template empties the list. The Update after it confirms that nothing is
    // born without templates.
    delete second;
    EXPECT_EQ(effect.emitter->GetParticleCount(), 0);
    effect.emitter->Update(16);
    EXPECT_EQ(effect.emitter->GetParticleCount(), 0);
}

// One second in steps of 10 ms of a particle carried only by the wind.
struct WindCase
{
    const char* name;
    RandomPair direction;
    RandomPair amount;
    // Multiplies the emitter's wind amount for this template's particles.
    float templateFactor;
    // Expected movement after one second.
    Vector2 displacement;
};

void PrintTo(const WindCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleWind : public ::testing::TestWithParam<WindCase>
{
};

TEST_P(ParticleWind, CarriesEachParticleAtItsAmountPerSecond)
{
    const WindCase& c = GetParam();
    Effect effect;
    effect.first->SetWindAmount(c.templateFactor);
    // Zero velocity, wander and, by default, gravity leave the wind as the only motion.
    effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
    effect.emitter->SetLife(RandomPair(10.0f, 0.0f));
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    effect.emitter->SetWindDirection(c.direction);
    effect.emitter->SetWindAmount(c.amount);
    // Gives one birth, by the same credit setup as the gravity test.
    effect.emitter->SetEmissionCredit(1.5f);
    effect.emitter->SetNumber(0.0f);
    effect.emitter->Update(0);
    ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
    const Vector2 start = effect.emitter->GetParticles()[0].position;
    for (int step = 0; step < 100; ++step)
        effect.emitter->Update(10);
    const Vector2 moved = effect.emitter->GetParticles()[0].position - start;
    // The parabolic sine and cosine are exact at multiples of 90 degrees.
    EXPECT_NEAR(moved.x, c.displacement.x, 0.05f);
    EXPECT_NEAR(moved.y, c.displacement.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleWind,
    ::testing::Values(
        WindCase{"East", {0.0f, 0.0f}, {30.0f, 0.0f}, 1.0f, {30.0f, 0.0f}},
        WindCase{"South", {90.0f, 0.0f}, {30.0f, 0.0f}, 1.0f, {0.0f, 30.0f}},
        WindCase{"WestHalvedByTemplate", {180.0f, 0.0f}, {30.0f, 0.0f}, 0.5f, {-15.0f, 0.0f}},
        WindCase{"Still", {90.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a particle is drawn: root-linked particles are kept in the root's
// coordinates, parent-linked ones in the emitter's.
Vector2 DrawnAt(ParticleEmitter& emitter, const Particle& p)
{
    if (emitter.GetParticlesLinkage() == PARTICLES_LINKAGE_ROOT)
        return p.position;
    // Parent-linked positions are converted through the emitter's full render transform.
    return emitter.CalcFullRenderContext().transform.TransformVector(p.position);
}

TEST(ParticleEmitter, RootLinkedParticlesStayWhereBornParentLinkedFollowTheEmitter)
{
    for (ParticlesLinkage linkage : {PARTICLES_LINKAGE_ROOT, PARTICLES_LINKAGE_PARENT})
    {
        Effect effect;
        // The emitter's origin lands at (100, 20) + (30, 40) = (130, 60) in root coordinates.
        effect.parent->SetPosition(Vector2(100.0f, 20.0f));
        effect.emitter->SetPosition(Vector2(30.0f, 40.0f));
        // Zero size puts the point shape's birth point on the emitter's origin.
        effect.emitter->SetSize(Vector2(0.0f, 0.0f));
        effect.emitter->SetParticlesLinkage(linkage);
        effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
        effect.emitter->SetLife(RandomPair(10.0f, 0.0f));
        effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
        effect.emitter->SetEmissionCredit(1.5f);
        effect.emitter->SetNumber(0.0f);
        effect.emitter->Update(0);
        ASSERT_EQ(effect.emitter->GetParticleCount(), 1);
        const Particle& p = effect.emitter->GetParticles()[0];
        // Born at the emitter, wherever the particle is kept.
        EXPECT_NEAR(DrawnAt(*effect.emitter, p).x, 130.0f, 1e-3f) << linkage;
        EXPECT_NEAR(DrawnAt(*effect.emitter, p).y, 60.0f, 1e-3f) << linkage;

        // Moving the emitter to (80, 10) puts its origin at (180, 30). Parent-linked particles
        // follow it there, while root-linked ones stay at (130, 60).
        effect.emitter->SetPosition(Vector2(80.0f, 10.0f));
        effect.emitter->Update(16);
        const Vector2 expected =
            linkage == PARTICLES_LINKAGE_ROOT ? Vector2(130.0f, 60.0f) : Vector2(180.0f, 30.0f);
        EXPECT_NEAR(DrawnAt(*effect.emitter, p).x, expected.x, 1e-3f) << linkage;
        EXPECT_NEAR(DrawnAt(*effect.emitter, p).y, expected.y, 1e-3f) << linkage;
    }
}

// Ellipse births: the direction is measured from the outward angle of the
// birth point (its angle on the ellipse, not seen from the centre), so 90
// degrees leaves outward, 0 runs along the ellipse and EMISSION_INNER turns
// it inward.
struct EllipseCase
{
    const char* name;
    float direction;
    // Cast to EmissionType in the test, so the bit values pass through unchanged.
    int emissionType;
    // Expected offset, in degrees, of the particle's direction from the birth point's outward
    // angle.
    float fromOutward;
};

void PrintTo(const EllipseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleEllipse : public ::testing::TestWithParam<EllipseCase>
{
};

float Wrapped(float degrees)
{
    // Folds an angle into [−180, 180], so 350 becomes −10 and differences near a full turn count
    // as near zero.
    return std::remainder(degrees, 360.0f);
}

TEST_P(ParticleEllipse, DirectionFromTheOutwardAngle)
{
    const EllipseCase& c = GetParam();
    Effect effect;
    effect.emitter->SetShape(EMITTER_ELLIPSE);
    effect.emitter->SetEmissionType(static_cast<EmissionType>(c.emissionType));
    effect.emitter->SetDirection(RandomPair(c.direction, 0.0f));
    effect.emitter->SetVelocity(RandomPair(0.0f, 0.0f));
    effect.emitter->SetRandMotionRadius(RandomPair(0.0f, 0.0f));
    // 2000 per second over 16 ms adds 32 to the credit of 1, giving 33 births, enough for the 20
    // asserted below.
    effect.emitter->SetNumber(2000.0f);
    effect.emitter->Update(16);
    ASSERT_GE(effect.emitter->GetParticleCount(), 20);
    for (const Particle& p : effect.emitter->GetParticles())
    {
        // The angle on the ellipse of (200, 100) about its centre.
        const float outward =
            std::atan2((p.position.y - 50.0f) / 50.0f, (p.position.x - 100.0f) / 100.0f) *
            57.29578f;
        // Within the parabolic sine's error of a few degrees.
        EXPECT_NEAR(Wrapped(p.direction - outward - c.fromOutward), 0.0f, 4.0f)
            << p.position.x << ", " << p.position.y << ": " << p.direction;
    }
}

// Direction 90 with outer emission leaves along the outward angle. Direction 0 runs 90 degrees
// behind it, and direction 90 with inner emission is turned round by 180.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleEllipse,
                         ::testing::Values(EllipseCase{"Outward", 90.0f, EMISSION_OUTER, 0.0f},
                                           EllipseCase{"Along", 0.0f, EMISSION_OUTER, -90.0f},
                                           EllipseCase{"Inward", 90.0f, EMISSION_INNER, 180.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velk::Testing
