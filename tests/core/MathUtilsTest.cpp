/*
 * Checks the numeric helpers: seeded random streams selected by an index, rounding and modulo
 * rules, comparison within a tolerance, 2D vector products, a checksum, and the rule that tells
 * the studio executable from a game by its path.
 */
#include "core/MathUtils.hpp"
#include "core/Exception.hpp"
#include "core/Studio.hpp"

#include <gtest/gtest.h>

namespace
{

TEST(RandomStreams, KnownSequenceFromSeed)
{
    Velk::SetRand(1, 0);
    // The upper 16 bits of 1 * 214013 + 2531011.
    EXPECT_EQ(Velk::Rand(), 41u);
}

TEST(RandomStreams, StreamIndexWrapsAtEight)
{
    Velk::SetRand(77, 3);
    unsigned first = Velk::Rand(10, 3);
    Velk::SetRand(77, 3);
    // Index 11 selects the same stream as 3, which was seeded again with 77, so both draws match.
    EXPECT_EQ(Velk::Rand(10, 11), first);
}

TEST(RandomStreams, RangeRules)
{
    Velk::SetRand(1, 5);
    EXPECT_EQ(Velk::Rand(70000, 5), 41u); // raw value above 65534
    Velk::SetRand(1, 5);
    // 41 * 1000 / 65536 is 0 in integer arithmetic, so a range draw scales the raw value down.
    EXPECT_EQ(Velk::Rand(1000, 5), 41u * 1000u / 65536u);
    Velk::SetRand(1, 5);
    EXPECT_EQ(Velk::Rand(0, 5), 0u);
    // The stream advanced even though the result was 0.
    EXPECT_NE(Velk::Rand(70000, 5), 41u);
}

TEST(RandomStreams, StreamsAreIndependent)
{
    Velk::SetRand(1, 0);
    Velk::SetRand(1, 1);
    Velk::Rand(70000, 1);
    // Seeding and drawing from stream 1 leave stream 0 at its first value.
    EXPECT_EQ(Velk::Rand(), 41u);
}

TEST(Numbers, Rounding)
{
    // Halves go toward positive infinity: -2.5 rounds to -2 and 2.5 to 3.
    EXPECT_EQ(Velk::Round(-2.5), -2.0);
    EXPECT_EQ(Velk::Round(2.5), 3.0);
    EXPECT_EQ(Velk::Trunc(-2.5), -2.0);
    EXPECT_EQ(Velk::Floor(-2.5), -3.0);
    EXPECT_EQ(Velk::Ceil(-2.5), -2.0);
    // The results match integer modulo of the truncated operands: -7 % 3 is -1, and 7.9 with 3.2
    // act as 7 % 3 = 1.
    EXPECT_EQ(Velk::Mod(-7, 3), -1);
    EXPECT_EQ(Velk::Mod(7.9, 3.2), 1);
    EXPECT_DOUBLE_EQ(Velk::RadiansToDegrees(3.141592653589793), 180.0);
    // The first argument is y and the second x: the point (-1, 1) lies at three quarters of pi.
    EXPECT_DOUBLE_EQ(Velk::ATan(1.0, -1.0), 3 * 3.141592653589793 / 4);
}

TEST(Numbers, ModByZeroIsReported)
{
    testing::internal::CaptureStderr();
    // A divisor of 0.5 acts as zero here and is reported as a panic.
    EXPECT_THROW(Velk::Mod(5, 0.5), Velk::Exception::Panic);
    testing::internal::GetCapturedStderr();
}

TEST(Numbers, EpsilonEqualIsStrict)
{
    // The default tolerance lies between a difference of 0.0009, accepted, and 0.002, refused.
    EXPECT_TRUE(Velk::EpsilonEqual(1.0f, 1.0009f));
    EXPECT_FALSE(Velk::EpsilonEqual(1.0f, 1.002f));
    EXPECT_TRUE(Velk::EpsilonEqual(1.0f, 1.4f, 0.5f));
    // Each component is within the tolerance here; in the next case the y component is off by
    // 0.01.
    EXPECT_TRUE(Velk::EpsilonEqual(Velk::Vector2(1, 2), Velk::Vector2(1.0005f, 1.9995f)));
    EXPECT_FALSE(Velk::EpsilonEqual(Velk::Vector2(1, 2), Velk::Vector2(1, 2.01f)));
}

TEST(Numbers, VectorProducts)
{
    Velk::Vector2 u(1, 2), v(3, 4);
    // 1*3 + 2*4 = 11, and 1*4 - 2*3 = -2.
    EXPECT_EQ(Velk::DotProduct(u, v), 11.0f);
    EXPECT_EQ(Velk::CrossProduct(u, v), -2.0f);
}

TEST(Checksum, StandardCrc32)
{
    EXPECT_EQ(Velk::Crc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(Velk::Crc32("", 0), 0u);
}

TEST(Studio, ExecutableNameRule)
{
    struct
    {
        const char* path;
        bool studio;
    } cases[] = {
        {"/opt/tools/VelkStudio", true}, {"/opt/tools/VelkStudio.exe", true},
        {"C:/VelkStudio.exe", true},     {"VelkStudio.exe", false},
        {"/VelkStudio", false},          {"/opt/VelkBox", false},
        {"/opt/velkstudio", false},      {"/opt/VelkStudio.exe.bak", false},
    };
    for (auto c : cases)
        EXPECT_EQ(Velk::Detail::IsStudioExecutablePath(c.path), c.studio) << c.path;
    // The test program itself is not the studio.
    EXPECT_FALSE(Velk::IsStudio());

    // A game run from deep down a long path opens its window like any other.
    const std::string deep = "/" + std::string(600, 'd') + "/" + std::string(3000, 'e');
    // Paths thousands of characters long are still judged by their last part.
    EXPECT_FALSE(Velk::Detail::IsStudioExecutablePath(deep + "/VelkBox"));
    EXPECT_TRUE(Velk::Detail::IsStudioExecutablePath(deep + "/VelkStudio"));
    // Only a path the system could not give is a failure.
    testing::internal::CaptureStderr();
    // The empty path is the one failing case and raises an Assertion whose report names the
    // Windows call and its buffer.
    EXPECT_THROW(Velk::Detail::IsStudioExecutablePath(""), Velk::Exception::Assertion);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "::GetModuleFileNameA: size of buffer is insufficient"),
              std::string::npos);
}

} // namespace
