#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/OTextArchive.hpp"
#include "objects/ScriptPropertyInfo.hpp"
#include "render/ReportSupport.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

namespace Velk::Testing
{
namespace
{

std::string WriteText(Object& object)
{
    MemoryStream stream;
    OTextArchive archive(stream, 0);
    object.WriteToArchive(archive);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

std::unique_ptr<Object> ReadText(const std::string& text)
{
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, "limits");
    return std::unique_ptr<Object>(ReadObjectFromArchive(archive));
}

float ReadFloatText(const std::string& text)
{
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, "limits");
    return archive.ReadFloat();
}

// A script-style property whose value lives in the description.
class IntPropertyInfoForTest : public IntPropertyInfo
{
public:
    IntPropertyInfoForTest(const std::string& name, ClassInfo* ownerClass)
        : IntPropertyInfo(name, ownerClass, 0)
    {
    }
    int GetValue(Object*) override { return value; }
    void SetValue(Object*, const int& newValue) override { value = newValue; }

    int value = 0;
};

bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A value the writer writes is one the reader takes back, the values
// without digits included; a NaN that is the default is not written.
struct FloatCase
{
    const char* name;
    float value;
    const char* text;
};

void PrintTo(const FloatCase& c, std::ostream* out)
{
    *out << c.name;
}

class FloatRoundTrip : public testing::TestWithParam<FloatCase>
{
};

TEST_P(FloatRoundTrip, WrittenFormReadsBack)
{
    Sample sample;
    sample.speed = GetParam().value;
    sample.position = Vector2(GetParam().value, 1.0f);
    sample.spread = RandomPair(GetParam().value, 0.5f);
    const std::string text = WriteText(sample);
    EXPECT_NE(text.find(std::string("Speed ") + GetParam().text + "\n"), std::string::npos) << text;
    std::unique_ptr<Object> read = ReadText(text);
    auto& copy = static_cast<Sample&>(*read);
    EXPECT_TRUE(SameFloat(copy.speed, GetParam().value)) << copy.speed;
    EXPECT_TRUE(SameFloat(copy.position.x, GetParam().value)) << copy.position.x;
    EXPECT_TRUE(SameFloat(copy.spread.median, GetParam().value)) << copy.spread.median;

    // Written again against a default of the same value, nothing is left.
    Sample reference;
    reference.speed = GetParam().value;
    auto* speed = Sample::GetStaticClassInfo().FindProperty("Speed");
    EXPECT_TRUE(speed->AreEqual(&reference, &copy));
}

const FloatCase floatCases[] = {
    {"Infinity", std::numeric_limits<float>::infinity(), "inf"},
    {"NegativeInfinity", -std::numeric_limits<float>::infinity(), "-inf"},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), "nan"},
    {"NegativeNaN", -std::numeric_limits<float>::quiet_NaN(), "nan"},
    {"Finite", -2.5f, "-2.50000"},
};

INSTANTIATE_TEST_SUITE_P(Values, FloatRoundTrip, testing::ValuesIn(floatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Digits beyond the float range read as infinity (a whole part) or zero (a
// fraction), never as another finite value.
TEST(TextArchiveFloats, DigitsBeyondTheRangeReadAsInfinityOrZero)
{
    const std::string huge = "1" + std::string(60, '0');
    EXPECT_EQ(ReadFloatText(huge), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadFloatText("-" + huge + ".5"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadFloatText("0." + std::string(60, '0') + "1"), 0.0f);
    EXPECT_EQ(ReadFloatText("340282346638528859811704183484516925440"), 3.4028234664e38f);
    // A word that only begins like a value is no value.
    EXPECT_NE(Testing::AssertionMessageOf([] { ReadFloatText("info"); })
                  .find("Couldn't find expected floating-point expression"),
              std::string::npos);
}

// Names the reader stops short of (such as high_score) would be written into
// documents that can never be read back: they are refused when registered.
TEST(ClassMembers, OnlyNamesTheReaderReadsAreRegistered)
{
    ClassInfo scripted("Test::ScriptedNames", &Sample::GetStaticClassInfo());
    for (const char* name : {"high_score", "", "with space", "a-b"})
    {
        auto* property = new IntPropertyInfoForTest(name, &scripted);
        const std::string failure =
            Testing::AssertionMessageOf([&] { scripted.RegisterProperty(property); });
        EXPECT_NE(failure.find("is not a field name"), std::string::npos) << name << failure;
        delete property;
    }
    scripted.RegisterProperty(new IntPropertyInfoForTest("Score2.best", &scripted));
    EXPECT_NE(scripted.FindProperty("Score2.best"), nullptr);
}

// Reading, copying and deleting recurse once per level: a document nested
// deeper than the limit ends in the syntax report at the level that is too
// deep, and one at the limit reads and is deleted.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "\"Test::Sample\" { Children [\n";
    for (int i = 0; i < depth; ++i)
        text += "] }\n";
    return text;
}

TEST(TextArchiveObjects, NestingDepthIsLimited)
{
    std::unique_ptr<Object> deepest = ReadText(Nested(maxArchiveObjectDepth));
    EXPECT_NE(deepest, nullptr);
    deepest.reset();

    const std::string failure =
        Testing::AssertionMessageOf([] { ReadText(Nested(maxArchiveObjectDepth + 1)); });
    EXPECT_NE(failure.find("Syntax error on line " + std::to_string(maxArchiveObjectDepth + 1) +
                           ".\n Error: Objects nested deeper than " +
                           std::to_string(maxArchiveObjectDepth) + " levels"),
              std::string::npos)
        << failure;
}

} // namespace
} // namespace Velk::Testing
