/*
 * Writes debug text to the platform's debug channel. Each piece is written under one process-wide
 * spin lock, so pieces never interleave mid-piece. Warnings and errors get a prefix unless their
 * text starts with "<".
 */
#include "core/Debug.hpp"

#include "core/Platform.hpp"
#include "core/ThreadSync.hpp"

#include <cstring>

namespace Velk
{

namespace
{

SpinLock debugOutputLock;

void WritePiece(const char* text)
{
    ScopedSpinLock lock(debugOutputLock);
    Platform::WriteDebugText(text, std::strlen(text));
}

void WritePrefixed(const char* prefix, const char* text)
{
    if (!text)
        return;
    // A lone "<" does not count as the marker, so it is written after the prefix.
    if (text[0] == '<' && text[1] != '\0')
    {
        WritePiece(text + 1);
        return;
    }
    // Two pieces, two lock holds: another thread's line may fall between.
    WritePiece(prefix);
    WritePiece(text);
}

} // namespace

// Null text writes nothing.
void DebugPrint(const char* text)
{
    if (text)
        WritePiece(text);
}

void DebugPrint(const std::string& text)
{
    DebugPrint(text.c_str());
}

void DebugWarning(const char* text)
{
    WritePrefixed("Warning: ", text);
}

void DebugWarning(const std::string& text)
{
    DebugWarning(text.c_str());
}

void DebugError(const char* text)
{
    WritePrefixed("Error: ", text);
}

void DebugError(const std::string& text)
{
    DebugError(text.c_str());
}

} // namespace Velk
