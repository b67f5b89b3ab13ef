/*
 * Tests the engine's named settings table: the defaults it starts with, how absent names read, and
 * how a value stored as an integer, float or string converts when read as another kind. Each test
 * builds its own Settings, a subclass with a public default constructor, so tests share no values
 * with the process-wide instance checked at the end. Names match without regard to letter case.
 * Text that cannot be converted raises a Panic, whose message names the text and the target kind.
 */
#include "core/VarManager.hpp"
#include "core/Exception.hpp"

#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// A private table per test; the process-wide one is the same class.
class Settings : public Velk::VarManager
{
public:
    // Makes a fresh, private table that can be built here.
    Settings() = default;
};

TEST(VarManager, Defaults)
{
    Settings settings;
    EXPECT_EQ(settings.GetAsString("CompanyName"), "Company name");
    EXPECT_EQ(settings.GetAsString("productname"), "VelkBox");
    EXPECT_EQ(settings.GetAsString("ProductVersion"), "1.00");
    EXPECT_EQ(settings.GetAsInteger("RenderWidth"), 800);
    EXPECT_EQ(settings.GetAsInteger("RenderHeight"), 600);
    // Fullscreen has the integer type, while RenderFullscreen has no data at all and still reads
    // as 0.
    EXPECT_EQ(settings.GetDataType("Fullscreen"), Velk::VAR_TYPE_INTEGER);
    EXPECT_EQ(settings.GetAsInteger("RenderFullscreen"), 0);
    EXPECT_EQ(settings.GetDataType("RenderFullscreen"), Velk::VAR_TYPE_NODATA);
}

TEST(VarManager, AbsentNamesReadAsNothingAndStayAbsent)
{
    Settings settings;
    // Each kind of read of an absent name gives its empty value, and none of them creates an
    // entry.
    EXPECT_EQ(settings.GetAsInteger("Missing"), 0);
    EXPECT_EQ(settings.GetAsFloat("Missing"), 0.0f);
    EXPECT_EQ(settings.GetAsString("Missing"), "");
    EXPECT_EQ(settings.GetDataType("Missing"), Velk::VAR_TYPE_NODATA);
}

enum class Kind
{
    Integer,
    Float,
    String,
};

// Only the field that matches setAs is stored, and only the expected field that matches readAs is
// checked.
struct Conversion
{
    Kind setAs;
    int integer;
    float real;
    const char* text;
    Kind readAs;
    int expectedInteger;
    float expectedFloat;
    const char* expectedText;
};

// Prints a row by its inputs so that a failing case can be recognized.
void PrintTo(const Conversion& c, std::ostream* stream)
{
    *stream << "\"" << c.text << "\" / " << c.integer << " / " << c.real;
}

class Conversions : public testing::TestWithParam<Conversion>
{
};

TEST_P(Conversions, ReadBack)
{
    const Conversion& c = GetParam();
    Settings settings;
    switch (c.setAs)
    {
    case Kind::Integer:
        settings.SetInteger("Value", c.integer);
        break;
    case Kind::Float:
        settings.SetFloat("Value", c.real);
        break;
    case Kind::String:
        settings.SetString("Value", c.text);
        break;
    }
    // Names ignore letter case.
    switch (c.readAs)
    {
    case Kind::Integer:
        EXPECT_EQ(settings.GetAsInteger("VALUE"), c.expectedInteger);
        break;
    case Kind::Float:
        EXPECT_EQ(settings.GetAsFloat("value"), c.expectedFloat);
        break;
    case Kind::String:
        EXPECT_EQ(settings.GetAsString("vAlUe"), c.expectedText);
        break;
    }
}

// Worked rows: 2.5 reads as 3 and -2.5 as -2, and spaces inside " 1 024 " are skipped. "5-3" stops
// at the second sign and gives 5, and an overflowing number gives 2147483647. "3,75" stops at the
// comma and gives 3.0. A float turns into text with six decimals.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    testing::Values(Conversion{Kind::Float, 0, 2.5f, "", Kind::Integer, 3, 0, ""},
                    Conversion{Kind::Float, 0, -2.5f, "", Kind::Integer, -2, 0, ""},
                    Conversion{Kind::String, 0, 0, " 1 024 ", Kind::Integer, 1024, 0, ""},
                    Conversion{Kind::String, 0, 0, "letters", Kind::Integer, 0, 0, ""},
                    Conversion{Kind::String, 0, 0, "5-3", Kind::Integer, 5, 0, ""},
                    Conversion{Kind::String, 0, 0, "99999999999", Kind::Integer, 2147483647, 0, ""},
                    Conversion{Kind::String, 0, 0, "3,75", Kind::Float, 0, 3.0f, ""},
                    Conversion{Kind::String, 0, 0, " -1 .5", Kind::Float, 0, -1.5f, ""},
                    Conversion{Kind::Integer, 7, 0, "", Kind::String, 0, 0, "7"},
                    Conversion{Kind::Integer, -12, 0, "", Kind::Float, 0, -12.0f, ""},
                    Conversion{Kind::Float, 0, 0.1f, "", Kind::String, 0, 0, "0.100000"}));

TEST(VarManager, SettingAValueForgetsEarlierConversions)
{
    Settings settings;
    settings.SetInteger("Speed", 7);
    EXPECT_EQ(settings.GetAsString("Speed"), "7");
    // Set under a name in different letter case, so it replaces the same entry, and its text and
    // type follow the float.
    settings.SetFloat("SPEED", 1.0f);
    EXPECT_EQ(settings.GetAsString("speed"), "1.000000");
    EXPECT_EQ(settings.GetDataType("Speed"), Velk::VAR_TYPE_FLOAT);
}

TEST(VarManager, TextsThatDoNotConvertPanic)
{
    struct
    {
        const char* text;
        bool asInteger;
        const char* message;
    } cases[] = {
        {"--5", true, "Failed to convert \"--5\" to integer"},
        {"1.5.2", false, "Failed to convert \"1.5.2\" to float"},
        {"1,5.2", false, "Failed to convert \"1,5.2\" to float"},
    };
    // Each row starts from a fresh table so that rows cannot affect each other.
    for (const auto& c : cases)
    {
        Settings settings;
        settings.SetString("Bad", c.text);
        CaptureStderr();
        try
        {
            if (c.asInteger)
                settings.GetAsInteger("Bad");
            else
                settings.GetAsFloat("Bad");
            // Reached only if the read did not panic.
            ADD_FAILURE() << c.text;
        }
        catch (const Velk::Exception::Panic& panic)
        {
            // The message only has to contain the expected text; what() is printed when it does
            // not.
            EXPECT_NE(std::string(panic.what()).find(c.message), std::string::npos) << panic.what();
        }
        GetCapturedStderr();
    }
}

TEST(VarManager, OneInstanceForTheProcess)
{
    // GetInstance returns the same object on every call, and that object holds the default values.
    EXPECT_EQ(Velk::VarManager::GetInstance(), Velk::VarManager::GetInstance());
    EXPECT_EQ(Velk::VarManager::GetInstance()->GetAsInteger("RenderWidth"), 800);
}

} // namespace
