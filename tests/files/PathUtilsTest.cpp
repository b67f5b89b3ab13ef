/*
 * Checks Velk's path helpers against expected strings. A table of single-argument calls runs as
 * one parameterised test per row, and two plain loops cover ConcatPaths and IsPathAbsolute, which
 * take other arguments. The rows pin down how paths are normalised: separators become single
 * forward slashes, "." is dropped, and ".." cancels the component before it. A ".." is clamped at
 * an absolute root, and a leading "./" is kept. A colon is treated as part of a name, never as a
 * drive.
 */
#include "files/PathUtils.hpp"

#include <gtest/gtest.h>
#include <string>

namespace
{

using PathFunction = std::string (*)(const std::string&);

// One table row. The function field is the helper's name, used only for printing, and call is the
// helper itself, so every helper tested here must be a std::string(const std::string&) function.
struct PathCase
{
    const char* function;
    PathFunction call;
    const char* input;
    const char* expected;
};

// Google Test finds this overload by argument-dependent lookup in the same namespace, so a failing
// row prints as a readable call such as GetNormalizedPath("a/.") instead of the struct's raw
// bytes.
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.function << "(\"" << c.input << "\")";
}

// The macro makes both the printed name (#function) and the pointer (&Velk::function) from one
// token, so the two can never name different helpers; a helper with another signature fails to
// compile here.
#define PATH_CASE(function, input, expected)                                                       \
    PathCase                                                                                       \
    {                                                                                              \
#function, &Velk::function, input, expected                                                \
    }

// Worked row: "c:\\a\\.\\b\\..\\c" has its backslashes turned into slashes, giving c:, a, ., b,
// .., c; the "." is dropped and "b" cancels against "..", leaving "c:/a/c". A trailing ".." or "."
// keeps a trailing slash ("a/b/.." gives "a/").
const PathCase kPathCases[] = {
    // Normalisation: "." dropped, ".." resolved textually. A ":" is an
    // ordinary character: nothing before it is a drive exempt from "..".
    PATH_CASE(GetNormalizedPath, "c:\\a\\.\\b\\..\\c", "c:/a/c"),
    PATH_CASE(GetNormalizedPath, "saves/slot:1.sav", "saves/slot:1.sav"),
    PATH_CASE(GetNormalizedPath, "../../x:y", "../../x:y"),
    PATH_CASE(GetNormalizedPath, "a:/../../etc/passwd", "../etc/passwd"),
    PATH_CASE(GetNormalizedPath, "../x", "../x"),
    PATH_CASE(GetNormalizedPath, "a/../../b", "../b"),
    PATH_CASE(GetNormalizedPath, "./a//b", "./a/b"),
    PATH_CASE(GetNormalizedPath, "a/b/..", "a/"),
    PATH_CASE(GetNormalizedPath, "a\\\\b//c", "a/b/c"),
    PATH_CASE(GetNormalizedPath, "a/./b", "a/b"),
    PATH_CASE(GetNormalizedPath, "a/.", "a/"),
    PATH_CASE(GetNormalizedPath, ".", ""),
    PATH_CASE(GetNormalizedPath, "..", ".."),
    PATH_CASE(GetNormalizedPath, "../..", "../.."),
    PATH_CASE(GetNormalizedPath, "a/b/../../..", ".."),
    PATH_CASE(GetNormalizedPath, "a/b/", "a/b/"),
    PATH_CASE(GetNormalizedPath, ".hidden/..b/x.", ".hidden/..b/x."),
    PATH_CASE(GetNormalizedPath, "/a/../b", "/b"),
    PATH_CASE(GetNormalizedPath, "//server//share", "/server/share"),
    PATH_CASE(GetNormalizedPath, "x:", "x:"),
    // ".." never climbs above the root of an absolute path...
    PATH_CASE(GetNormalizedPath, "/..", "/"),
    PATH_CASE(GetNormalizedPath, "/../x", "/x"),
    PATH_CASE(GetNormalizedPath, "/a/../../x", "/x"),
    PATH_CASE(GetNormalizedPath, "c:/../x", "x"),
    // ...and never swallows the "./" of a relative one.
    PATH_CASE(GetNormalizedPath, "./../x", "./../x"),
    PATH_CASE(GetNormalizedPath, "./a/../..", "./.."),
    PATH_CASE(GetNormalizedPath, "c:a/../..", ".."),
    PATH_CASE(GetNormalizedPath, "c:a/../b", "b"),

    PATH_CASE(GetCorrectlySlashedPath, "a\\\\b//c", "a/b/c"),
    PATH_CASE(GetCorrectlySlashedPath, "\\\\srv\\x\\", "/srv/x/"),
    PATH_CASE(GetCorrectlySlashedPath, "a/./../b", "a/./../b"),
    PATH_CASE(GetCorrectlySlashedPath, "", ""),

    PATH_CASE(ExtractBranch, "a/b/c.txt", "a/b/"),
    PATH_CASE(ExtractBranch, "a/b/", "a/"),
    PATH_CASE(ExtractBranch, "c.txt", ""),
    PATH_CASE(ExtractBranch, "a\\b\\\\c", "a/b/"),
    PATH_CASE(ExtractBranch, "/x", "/"),
    PATH_CASE(ExtractBranch, "/", "/"),
    PATH_CASE(ExtractBranch, "c:\\x", "c:/"),
    PATH_CASE(ExtractBranch, "slot:1.sav", ""),
    PATH_CASE(ExtractBranch, "c:x", ""),
    PATH_CASE(ExtractBranch, "", ""),

    PATH_CASE(ExtractFileFullName, "a/b.tar.gz", "b.tar.gz"),
    PATH_CASE(ExtractFileFullName, "a\\b\\", "b"),
    PATH_CASE(ExtractFileFullName, "c:x.txt", "c:x.txt"),
    PATH_CASE(ExtractFileFullName, "x", "x"),

    PATH_CASE(ExtractFileName, "a/b.tar.gz", "b.tar"),
    PATH_CASE(ExtractFileName, "a/.hidden", ""),
    PATH_CASE(ExtractFileName, "a.b/c", "c"),
    PATH_CASE(ExtractFileName, "c:\\dir\\name.png", "name"),

    PATH_CASE(ExtractFileExtension, "dir.d/file", ""),
    PATH_CASE(ExtractFileExtension, "a/b.tar.gz", "gz"),
    PATH_CASE(ExtractFileExtension, "a/b.", ""),
    PATH_CASE(ExtractFileExtension, "a/b.png/", "png"),
    PATH_CASE(ExtractFileExtension, "slot:1.sav", "sav"),
    PATH_CASE(ExtractFileExtension, "noext", ""),

    PATH_CASE(ExtractPathWithoutExtension, "a/b.c", "a/b"),
    PATH_CASE(ExtractPathWithoutExtension, "a\\b.c\\", "a/b"),
    PATH_CASE(ExtractPathWithoutExtension, "a.b/c", "a.b/c"),
    PATH_CASE(ExtractPathWithoutExtension, "a.b.c", "a.b"),
    PATH_CASE(ExtractPathWithoutExtension, "slot:1.sav", "slot:1"),
    PATH_CASE(ExtractPathWithoutExtension, "/.x", "/"),
    PATH_CASE(ExtractPathWithoutExtension, "x", "x"),
};

// TEST_P needs a fixture type derived from TestWithParam; nothing else is shared between rows.
class PathRules : public testing::TestWithParam<PathCase>
{
};

TEST_P(PathRules, GiveTheExpectedPath)
{
    const PathCase& c = GetParam();
    // c.expected is a const char*, so the comparison goes through std::string's operator== against
    // the text, not the pointer.
    EXPECT_EQ(c.call(c.input), c.expected);
}

// ValuesIn reads the whole array, so a new row becomes a new test with no other change.
INSTANTIATE_TEST_SUITE_P(Table, PathRules, testing::ValuesIn(kPathCases));

// Joining then normalising: "a" with "..\\..\\c" becomes "a/../../c", and "a" cancels one "..",
// leaving "../c". In the last row, "saves/x:/../../escape" loses both "x:" and "saves" to the two
// "..", so the result is "escape".
TEST(ConcatPaths, JoinsAndNormalises)
{
    struct
    {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"", "a/./b", "a/b"},
        {"a", "b", "a/b"},
        {"a/", "/b", "a/b"},
        {"a/b", "../c", "a/c"},
        {"a", "..\\..\\c", "../c"},
        {"/", "../x", "/x"},
        {"c:\\dir", "f.txt", "c:/dir/f.txt"},
        {"saves", "x:/../../escape", "escape"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velk::ConcatPaths(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

// Only a leading slash or backslash makes a path absolute; drive forms such as "c:/a" count as
// relative.
TEST(IsPathAbsolute, LooksAtTheFirstSeparator)
{
    struct
    {
        const char* path;
        bool absolute;
    } cases[] = {
        {"/a", true},   {"\\a", true}, {"c:/a", false}, {"c:\\a", false}, {"ab:/x", false},
        {"a/b", false}, {"a", false},  {"", false},     {"a:b/c", false}, {"c:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velk::IsPathAbsolute(c.path), c.absolute) << c.path;
}

} // namespace
