// Classes registered only in the test programs: one member of every value
// type, a property and a collection of the same name, an obsolete and a
// read-only property, an abstract class and classes that count their
// instances.
#pragma once

#include "core/Color.hpp"
#include "core/EaseParameters.hpp"
#include "core/RandomPair.hpp"
#include "core/Vector2.hpp"
#include "objects/AnimableObject.hpp"
#include "objects/ObjectCollection.hpp"
#include "objects/RTTIClass.hpp"

#include <string>

namespace Velk::Testing
{

enum Mood
{
    MOOD_CALM = 0,
    MOOD_ANGRY = 3,
};

// "Test::Sample", derived from Velk::AnimableObject.
class Sample : public AnimableClass<Sample, AnimableObject>
{
public:
    float GetSpeed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }
    unsigned GetFlags() const { return flags; }
    void SetFlags(unsigned value) { flags = value; }
    char16_t GetCharCode() const { return charCode; }
    void SetCharCode(char16_t value) { charCode = value; }
    bool GetVisible() const { return visible; }
    void SetVisible(bool value) { visible = value; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    const Vector2& GetPosition() const { return position; }
    void SetPosition(const Vector2& value) { position = value; }
    RandomPair GetSpread() const { return spread; }
    void SetSpread(RandomPair value) { spread = value; }
    const EaseParameters& GetEase() const { return ease; }
    void SetEase(const EaseParameters& value) { ease = value; }
    Mood GetMood() const { return mood; }
    void SetMood(Mood value) { mood = value; }
    int GetItemsValue() const { return itemsValue; }
    void SetItemsValue(int value) { itemsValue = value; }
    int GetLegacy() const { return legacy; }
    void SetLegacy(int value) { legacy = value; }
    int GetComputed() const { return count + 7; }

    static void RegisterMembers(ClassInfo& info);

    float speed = 1.5f;
    int count = 0;
    unsigned flags = 0;
    char16_t charCode = 32;
    bool visible = true;
    std::string name;
    Color color;
    Vector2 position;
    RandomPair spread;
    EaseParameters ease;
    Mood mood = MOOD_CALM;
    int itemsValue = 0;
    int legacy = 0;
    ObjectCollection items;
    ObjectCollection children;
};

// "Test::Derived": adds one property after Sample's.
class Derived : public RTTIClass<Derived, Sample>
{
public:
    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }

    static void RegisterMembers(ClassInfo& info);

    int level = 0;
};

// "Test::Other": unrelated to Sample.
class Other : public RTTIClass<Other, Object>
{
};

// "Test::Shape": abstract.
class Shape : public AbstractRTTIClass<Shape, Object>
{
public:
    virtual float Area() const = 0;
};

// The keys of FakeAnimator: none, only a last frame.
class FakeKeySequence : public KeySequence
{
public:
    int GetLastFrameNumber() const override { return lastFrame; }
    int GetKeyCount() const override { return 0; }
    void RemoveKey(int) override {}
    bool FindKey(int, int&) const override { return false; }
    bool FindEffectiveKey(int, int&) const override { return false; }
    int GetFrameNumber(int) const override { return 0; }
    unsigned GetAttributes(int) const override { return 0; }
    void ReadFromArchive(IArchive&) override {}
    void WriteToArchive(OArchive&) const override {}

    int lastFrame = 0;
};

// "Test::FakeAnimator": an animator whose last frame is set directly and
// whose archive form is an empty object; counts the live instances.
class FakeAnimator : public RTTIClass<FakeAnimator, Animator>
{
public:
    FakeAnimator() { ++alive; }
    explicit FakeAnimator(int lastFrame)
    {
        keys.lastFrame = lastFrame;
        ++alive;
    }
    FakeAnimator(const FakeAnimator& other) : RTTIClass(other), keys(other.keys) { ++alive; }
    ~FakeAnimator() override { --alive; }

    void ReadFieldsFromArchive(IArchive&) override {}
    void WriteFieldsToArchive(OArchive&) override {}
    Animator* Clone() const override { return new FakeAnimator(*this); }
    void Apply(Object*, int) override {}
    void Capture(Object*, int, unsigned) override {}
    void CopyFrom(const Animator&) override {}
    const KeySequence& GetKeySequence() const override { return keys; }
    KeySequence& GetKeySequence() override { return keys; }

    static int alive;
    FakeKeySequence keys;
};

// "Test::Counted": counts the live instances; bound to scripts only as its
// base, Velk::Object.
class Counted : public RTTIClass<Counted, Object>
{
public:
    Counted() { ++alive; }
    ~Counted() override { --alive; }

    static int alive;
};

} // namespace Velk::Testing

VELK_DECLARE_CLASS(Velk::Testing::Sample);
VELK_DECLARE_CLASS(Velk::Testing::Derived);
VELK_DECLARE_CLASS(Velk::Testing::Other);
VELK_DECLARE_CLASS(Velk::Testing::Shape);
VELK_DECLARE_CLASS(Velk::Testing::FakeAnimator);
VELK_DECLARE_CLASS(Velk::Testing::Counted);
