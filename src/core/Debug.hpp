// Diagnostic output on the debugger channel (standard error here). There is
// no log file. A warning or error whose text starts with "<" is written
// without its prefix; nothing appends a line break.
#pragma once

#include <string>

namespace Velk
{

void DebugPrint(const char* text);
void DebugPrint(const std::string& text);
void DebugWarning(const char* text);
void DebugWarning(const std::string& text);
void DebugError(const char* text);
void DebugError(const std::string& text);

} // namespace Velk
