// The sound system's result codes and its one report line. The codes of the
// file layer (reading sound files through the bundles) keep the numbers the
// engine has always printed; the mixer's own failures have codes from 100 up.
#pragma once

#include <string>

namespace Velk
{

enum SoundResult
{
    SOUND_OK = 0,
    SOUND_ERR_FILE_BAD = 19,
    SOUND_ERR_FILE_COULDNOTSEEK = 20,
    SOUND_ERR_FILE_EOF = 22,
    SOUND_ERR_FILE_NOTFOUND = 23,
    SOUND_ERR_INVALID_PARAM = 37,
    SOUND_ERR_FORMAT = 100,
    SOUND_ERR_NO_FREE_CHANNEL = 101,
    SOUND_ERR_RESAMPLE = 102,
    SOUND_ERR_DEVICE = 103,
    SOUND_ERR_TOO_LARGE = 104,
    SOUND_ERR_QUEUE_FULL = 105,
};

// The text of a code, ending in a blank; "Unknown error." for others.
const char* GetSoundErrorText(int code);

// Prints "FMOD Error (code) at file "source", line n: text" to the debug
// output, the text followed by what is named in detail (usually the sound
// file) when it is not empty.
void ReportSoundError(int code, const char* sourceFile, int line, const std::string& detail = {});

} // namespace Velk

#define VELK_SOUND_ERROR(code, detail)                                                             \
    ::Velk::ReportSoundError((code), __FILE__, __LINE__, (detail))
