// Text formatting and the byte-string utilities used across the engine.
// Strings are 8-bit, UTF-8 where not ASCII; the wide forms are UTF-16 and are
// used only at system calls and for on-screen diagnostic text.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace Velk
{

// printf formatting into a string. Results longer than 16383 characters are a
// panic ("Velk::Sprintf(): resulting string is too long").
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VSprintf(const char* format, va_list arguments);

// Formats into a caller buffer, always terminated, cutting what does not fit.
// Returns the formatter's result, or -1 for a null buffer or a size of 0.
int FormatToBuffer(size_t size, char* buffer, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

std::string IntToString(int value);
std::string UIntToString(unsigned value);
std::string FloatToString(float value);

std::string ToLower(const std::string& text);
std::string ToUpper(const std::string& text);
char ToUpperChar(char c);
std::string Trim(const std::string& text);
std::string TrimRight(const std::string& text, const char* set);
std::string Substring(const std::string& text, size_t position, size_t count);
std::string ReplaceAll(const std::string& text, const char* from, const char* to);
std::vector<std::string> SplitByChar(const std::string& text, char separator);

std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
int Utf8SequenceLength(unsigned char leadByte);
std::u16string Widen(const std::string& text);

} // namespace Velk
