/*
 * Formats text into strings and does byte-level edits plus UTF-8 and UTF-16 conversion. VSprintf
 * measures the result in a stack buffer before choosing any heap buffer from the memory manager,
 * and Sprintf is its variadic front end. The case, trim, split and replace helpers treat text as
 * bytes, so only ASCII letters and the space are recognised and multi-byte UTF-8 passes through
 * unchanged. Utf8ToWide sizes each sequence with Utf8SequenceLength, and WideToUtf8 reverses it.
 */
#include "core/StringUtils.hpp"

#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"

#include <cstdio>
#include <cstring>

namespace Velk
{

std::string VSprintf(const char* format, va_list arguments)
{
    // The common case fits the stack buffer; longer results take one of two
    // heap buffers, and anything longer than the larger one is refused.
    char stackBuffer[1024];
    // vsnprintf consumes a va_list, so each pass formats from its own copy and the caller's list
    // stays usable for the second pass.
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (length < 0)
        VELK_PANIC("Velk::Sprintf(): resulting string is too long");
    // The length excludes the terminator, so up to 1023 characters fit the 1024-byte buffer whole.
    if (length < static_cast<int>(sizeof stackBuffer))
        return std::string(stackBuffer, length);

    // The first capacity with room for the text and its terminator is used: 3000 characters take
    // 4092, 10000 skip to 16384, and 16384 or more find neither and reach the panic.
    for (size_t capacity : {size_t(4092), size_t(16384)})
    {
        if (length >= static_cast<int>(capacity))
            continue;
        auto* heapBuffer = static_cast<char*>(MemoryManager::Allocate(capacity));
        if (!heapBuffer)
            break;
        va_copy(copy, arguments);
        std::vsnprintf(heapBuffer, capacity, format, copy);
        va_end(copy);
        std::string result(heapBuffer, length);
        MemoryManager::Deallocate(heapBuffer);
        return result;
    }
    VELK_PANIC("Velk::Sprintf(): resulting string is too long");
}

std::string Sprintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = VSprintf(format, arguments);
    va_end(arguments);
    return result;
}

int FormatToBuffer(size_t size, char* buffer, const char* format, ...)
{
    VELK_ASSERT(format != nullptr);
    // Returning here keeps size - 1 below from wrapping around and a null buffer from being
    // written.
    if (!buffer || size == 0)
        return -1;
    buffer[0] = '\0';
    va_list arguments;
    va_start(arguments, format);
    // On truncation the result is the length the full text needs, so a value of size or more means
    // the text was cut.
    int result = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    buffer[size - 1] = '\0';
    return result;
}

std::string IntToString(int value)
{
    // 16 bytes hold the longest 32-bit value, "-2147483648", with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return buffer;
}

std::string UIntToString(unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", value);
    return buffer;
}

std::string FloatToString(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.5f", value);
    return buffer;
}

std::string ToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string ToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = ToUpperChar(c);
    return result;
}

char ToUpperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Trim(const std::string& text)
{
    // Only the space character counts, not tabs or line breaks; an empty or all-space string gives
    // empty.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string TrimRight(const std::string& text, const char* set)
{
    if (!set || !*set)
        return text;
    size_t last = text.find_last_not_of(set);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string Substring(const std::string& text, size_t position, size_t count)
{
    // Starting at or past the end gives empty here, where substr would throw for a start past the
    // end; a count beyond what remains is clipped by substr.
    if (position >= text.size())
        return std::string();
    return text.substr(position, count);
}

std::string ReplaceAll(const std::string& text, const char* from, const char* to)
{
    if (!from || !*from)
        return text;
    const size_t fromLength = std::strlen(from);
    const std::string replacement = to ? to : "";
    std::string result = text;
    size_t position = 0;
    while ((position = result.find(from, position, fromLength)) != std::string::npos)
    {
        result.replace(position, fromLength, replacement);
        // The search resumes after the inserted text, so replacing "a" by "aa" in "aa" gives
        // "aaaa" and ends.
        position += replacement.size();
    }
    return result;
}

std::vector<std::string> SplitByChar(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty text gives no pieces, and a trailing separator adds no empty last piece: "a,,b" gives
    // "a", "", "b", and "a," gives only "a".
    while (start < text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
        {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int Utf8SequenceLength(unsigned char leadByte)
{
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
    // 4; a continuation byte or anything from 0xF8 gives 0.
    if (leadByte < 0x80)
        return 1;
    if ((leadByte & 0xE0) == 0xC0)
        return 2;
    if ((leadByte & 0xF0) == 0xE0)
        return 3;
    if ((leadByte & 0xF8) == 0xF0)
        return 4;
    return 0;
}

std::u16string Utf8ToWide(const std::string& text)
{
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = Utf8SequenceLength(lead);
        // A stray continuation byte or an impossible lead byte stands for itself.
        if (length <= 1 || i + length > text.size())
        {
            result.push_back(lead);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload, 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4; each next
        // byte adds six bits, so C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // 0x1F600 minus 0x10000 is 0xF600, whose top ten bits 0x3D and low ten bits 0x200 give the
        // pair D83D DE00.
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
        else
        {
            result.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return result;
}

std::string WideToUtf8(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t codePoint = text[i];
        // Only a high surrogate followed by a low one is joined; D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, and a lone surrogate is written as three bytes of its own
        // value.
        if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (codePoint < 0x80)
        {
            result.push_back(static_cast<char>(codePoint));
        }
        else if (codePoint < 0x800)
        {
            result.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else if (codePoint < 0x10000)
        {
            result.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else
        {
            result.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return result;
}

std::u16string Widen(const std::string& text)
{
    std::u16string result;
    result.reserve(text.size());
    // Each byte becomes one unit of the same value, 0 to 255, with no UTF-8 decoding; the unsigned
    // cast keeps bytes from 0x80 up from turning negative.
    for (char c : text)
        result.push_back(static_cast<unsigned char>(c));
    return result;
}

} // namespace Velk
