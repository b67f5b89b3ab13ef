/*
 * Checks how the exception types keep their message text. A null pointer reads as a fixed message,
 * and the plain and std::string constructors keep a private copy. The NoCopy-tagged constructor
 * keeps the caller's pointer, which copy construction and assignment pass on unchanged.
 */
#include "core/Exception.hpp"

#include <gtest/gtest.h>

namespace
{

using Velk::Exception::Generic;
using Velk::Exception::Memory;
using Velk::Exception::NoCopy;

TEST(Exception, NullTextReadsAsUnknown)
{
    EXPECT_STREQ(Generic(static_cast<const char*>(nullptr)).what(), "Unknown exception");
}

TEST(Exception, CopyingFormOwnsItsText)
{
    char text[] = "original";
    Generic exception(text);
    // Changing the caller's buffer after construction shows whether the text was copied or only
    // pointed to.
    text[0] = 'X';
    EXPECT_STREQ(exception.what(), "original");

    Generic copy(exception);
    EXPECT_STREQ(copy.what(), "original");
    // Different pointers show that the copy made its own buffer rather than sharing the first
    // one's.
    EXPECT_NE(copy.what(), exception.what());
}

TEST(Exception, NonCopyingFormSharesTextAndCopiesShareIt)
{
    static const char text[] = "Failed to allocate memory";
    const char* shared = nullptr;
    {
        Memory exception(text, NoCopy{});
        // EXPECT_EQ compares the pointers themselves, so this holds only if the static array is
        // used in place.
        EXPECT_EQ(exception.what(), text);
        Memory copy(exception);
        shared = copy.what();
        Memory assigned("other");
        assigned = copy;
        EXPECT_EQ(assigned.what(), text);
    }
    // Destroying the copies must not have freed the static text.
    EXPECT_EQ(shared, text);
    EXPECT_STREQ(text, "Failed to allocate memory");
}

TEST(Exception, StandardStringFormCopies)
{
    std::string text = "from a string";
    Generic exception(text);
    text.clear();
    EXPECT_STREQ(exception.what(), "from a string");
}

} // namespace
