/*
 * Exception whose text is either a heap copy it owns and frees, or a borrowed pointer kept as is
 * (NoCopy). Copying and assignment copy owned text again but share borrowed text, so each object
 * frees only what it allocated.
 */
#include "core/Exception.hpp"

#include "core/MemoryManager.hpp"

#include <cstring>

namespace Velk::Exception
{

Generic::Generic(const char* text)
{
    CopyText(text);
}

// The caller must keep this text alive as long as any copy of the exception.
Generic::Generic(const char* text, NoCopy) : text(const_cast<char*>(text)), ownsText(false) {}

Generic::Generic(const std::string& text)
{
    CopyText(text.c_str());
}

Generic::Generic(const Generic& other) : std::exception(other)
{
    if (other.ownsText)
        CopyText(other.text);
    else
        text = other.text;
}

Generic& Generic::operator=(const Generic& other)
{
    // Self-assignment returns early, since releasing first would free the text about to be copied.
    if (this == &other)
        return *this;
    ReleaseText();
    if (other.ownsText)
        CopyText(other.text);
    else
        text = other.text;
    return *this;
}

Generic::~Generic()
{
    ReleaseText();
}

const char* Generic::what() const noexcept
{
    return text ? text : "Unknown exception";
}

void Generic::CopyText(const char* source)
{
    // The fields are reset first, so a null source or a failed allocation leaves no stale pointer.
    text = nullptr;
    ownsText = false;
    if (!source)
        return;
    // An exhausted heap leaves the text empty; what() then says so.
    size_t length = std::strlen(source);
    auto* copy = static_cast<char*>(MemoryManager::Allocate(length + 1));
    if (!copy)
        return;
    std::memcpy(copy, source, length + 1);
    text = copy;
    ownsText = true;
}

void Generic::ReleaseText()
{
    if (ownsText)
        MemoryManager::Deallocate(text);
    text = nullptr;
    ownsText = false;
}

} // namespace Velk::Exception
