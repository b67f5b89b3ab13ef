// A growable list of strings handed to and from scripts.
#pragma once

#include "core/Failure.hpp"

#include <string>
#include <vector>

namespace Velk
{

class StringVector : public std::vector<std::string>
{
public:
    using std::vector<std::string>::vector;

    // Checked access for scripts: an index outside 0..size-1 is an assertion failure.
    std::string& At(int index)
    {
        VELK_ASSERT_MSG(index >= 0 && size_t(index) < size(), "StringVector: index out of range");
        return (*this)[index];
    }
    const std::string& At(int index) const
    {
        VELK_ASSERT_MSG(index >= 0 && size_t(index) < size(), "StringVector: index out of range");
        return (*this)[index];
    }
};

} // namespace Velk
