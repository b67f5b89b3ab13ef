/*
 * Checks how Dictionary reads "[key]text" files from memory. Each test builds the file's bytes and
 * loads them through LoadText under the name "Dictionary.txt". It then checks the entry count and
 * the lookups, or the report raised for the wide byte order marks it refuses. The table-driven
 * cases share one loop, and SCOPED_TRACE names whichever case fails.
 */
#include "app/Dictionary.hpp"
#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using testing::HasSubstr;
using Velk::Dictionary;
using Velk::MemoryStream;

Dictionary LoadText(const std::string& text)
{
    MemoryStream stream(text.data(), int(text.size()), 0);
    Dictionary dictionary;
    dictionary.Load(stream, "Dictionary.txt");
    return dictionary;
}

TEST(Dictionary, EntriesAndTrimming)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::vector<std::pair<std::string, std::string>> expected;
        // Checked apart from expected, because expected also lists absent keys that must look up
        // as "": "[Key]A" holds 1 entry but checks both "key" and "Key".
        size_t size;
    } cases[] = {
        {"CR LF lines: the text ends before its line break and one empty line",
         "[Start]\r\nNew game\r\n\r\n[Quit]\r\nLeave\r\n",
         {{"Start", "New game"}, {"Quit", "Leave"}},
         2},
        {"LF lines and a text on the key's line",
         "[a]one\n[b]\ntwo\n",
         {{"a", "one"}, {"b", "two"}},
         2},
        {"inner line breaks stay; only one empty line is trimmed",
         "[story]\r\nOnce\r\nupon\r\n\r\n\r\n[end]x",
         {{"story", "Once\r\nupon\r\n"}, {"end", "x"}},
         2},
        {"a repeated key keeps the second text", "[k]first\n[k]second\n", {{"k", "second"}}, 1},
        {"an empty text is stored and looks like a missing key", "[blank]\n[x]y", {{"blank", ""}},
         2},
        {"an empty key is ignored", "[]nothing\n[x]y\n", {{"", ""}, {"x", "y"}}, 1},
        {"text before the first bracket is ignored", "header\n[x]y", {{"header", ""}}, 1},
        {"no bracket at all: empty", "just some words\n", {}, 0},
        {"the UTF-8 mark is skipped", "\xEF\xBB\xBF[mark]ok", {{"mark", "ok"}}, 1},
        {"keys are case-sensitive", "[Key]A\n", {{"key", ""}, {"Key", "A"}}, 1},
        {"a key cut off by the end of the file has no text", "[a]1\n[unfinished", {{"a", "1"}},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Dictionary dictionary = LoadText(c.file);
        EXPECT_EQ(dictionary.GetSize(), c.size);
        // A missing key and an empty text both give "", so only size tells them apart.
        for (const auto& [key, text] : c.expected)
            EXPECT_EQ(dictionary.Lookup(key), text) << key;
    }
}

TEST(Dictionary, WideByteOrderMarksPanic)
{
    // The last mark is built with an explicit length of 4, since its leading zero bytes would
    // otherwise end the string at once.
    for (const std::string& mark : {std::string("\xFE\xFF"), std::string("\xFF\xFE"),
                                   std::string("\0\0\xFE\xFF", 4)})
    {
        std::string report = "no failure";
        // Stderr is captured while the load reports its failure and released afterwards, whether
        // or not it threw.
        testing::internal::CaptureStderr();
        try
        {
            LoadText(mark + "[a]b");
        }
        catch (const Velk::Exception::Generic& failure)
        {
            report = failure.what();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_THAT(report, HasSubstr("Unsupported byte order in 'Dictionary.txt'"));
    }
}

} // namespace
