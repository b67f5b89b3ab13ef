/*
 * Maps the sound result codes to fixed texts and writes one formatted debug line per reported
 * failure.
 */
#include "sound/SoundErrors.hpp"

#include "core/Debug.hpp"
#include "core/StringUtils.hpp"

namespace Velk
{

const char* GetSoundErrorText(int code)
{
    // Each known text ends in a space, so ReportSoundError can append the detail directly.
    switch (code)
    {
    case SOUND_OK:
        return "No errors. ";
    case SOUND_ERR_FILE_BAD:
        return "The sound file could not be read. ";
    case SOUND_ERR_FILE_COULDNOTSEEK:
        return "The sound file could not be positioned. ";
    case SOUND_ERR_FILE_EOF:
        return "The sound file ended before its data did. ";
    case SOUND_ERR_FILE_NOTFOUND:
        return "The sound file was not found. ";
    case SOUND_ERR_INVALID_PARAM:
        return "A sound file operation was given no open file. ";
    case SOUND_ERR_FORMAT:
        return "The sound file is not in a format the decoder reads, or its data is damaged. ";
    case SOUND_ERR_NO_FREE_CHANNEL:
        return "Every channel plays a sound of higher priority. ";
    case SOUND_ERR_RESAMPLE:
        return "The sound could not be converted to the output rate. ";
    case SOUND_ERR_DEVICE:
        return "The audio device could not be opened; sound is off for this run. ";
    case SOUND_ERR_TOO_LARGE:
        return "The sound is too large to be decoded into memory. ";
    case SOUND_ERR_QUEUE_FULL:
        return "The mixer's command queue is full. ";
    // Any value outside the list lands here; this is the one text with no trailing space.
    default:
        return "Unknown error.";
    }
}

void ReportSoundError(int code, const char* sourceFile, int line, const std::string& detail)
{
    std::string text = GetSoundErrorText(code);
    // An empty detail adds nothing; a detail of "music/a.ogg" turns the text into "...was not
    // found. (music/a.ogg) ".
    if (!detail.empty())
        text += "(" + detail + ") ";
    // Sprintf builds the whole line from the code as a plain integer, the caller's source file and
    // line, and the composed text.
    DebugPrint(Sprintf("FMOD Error (%d) at file \"%s\", line %d: %s\n", code, sourceFile, line,
                       text.c_str()));
}

} // namespace Velk
