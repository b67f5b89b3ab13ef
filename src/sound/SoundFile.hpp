// Reading sound files through the game's file space: libsndfile decodes
// (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 and whatever else the system's
// build reads) over virtual I/O whose reads and seeks go to the bundle
// system, so a sound comes from contents.dat or a loose file alike.
//
// SoundDecoder adds the conversion to the mixer's layout: at most two
// channels (files with more keep their first two) at the output rate, through
// libsamplerate. Not thread-safe per object; different objects may be used on
// different threads (the bundle system locks itself).
#pragma once

#include "files/FileHandleTable.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
typedef struct SRC_STATE_tag SRC_STATE;

namespace Velk
{

class SoundFile
{
public:
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile();

    // Opens and identifies the file; SOUND_OK or the code of what failed.
    int Open(const std::string& path);
    void Close();

    int GetChannels() const { return channels; }
    int GetRate() const { return rate; }
    // As the file's header says; very large when the length is unknown.
    int64_t GetFrames() const { return frames; }
    int64_t GetFileSize() const { return size; }

    // Reads up to count frames of interleaved floats (all the file's
    // channels); fewer at the end, 0 after it or on an error.
    int64_t Read(float* buffer, int64_t count);
    // Back to the first frame (the file is opened again).
    bool Rewind();

    // The first failure of the file layer (SOUND_ERR_FILE_*), else SOUND_OK.
    int GetFileError() const { return fileError; }

    // Virtual I/O callbacks (public for the C table).
    int64_t CallbackLength();
    int64_t CallbackSeek(int64_t offset, int whence);
    int64_t CallbackRead(void* buffer, int64_t count);
    int64_t CallbackTell() const { return position; }

private:
    void NoteFileError(int code);

    SNDFILE* file = nullptr;
    std::string path;
    FileHandle handle = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
    int fileError = 0;
};

// A sound file read at the output rate with one or two channels.
class SoundDecoder
{
public:
    explicit SoundDecoder(int outputRate);
    ~SoundDecoder();

    int Open(const std::string& path);
    SoundFile& GetFile() { return file; }
    int GetChannels() const { return outChannels; }
    // Frames at the output rate (estimated from the file's length).
    int64_t GetOutputFrames() const;

    // Fills up to count frames; returns how many, 0 at the end of the file.
    // A conversion failure ends the sound early (error set).
    int64_t Decode(float* buffer, int64_t count);
    // Back to the first frame.
    bool Rewind();
    int GetError() const { return error; }
    // Bytes this decoder holds beyond the file itself (buffers, converter).
    size_t GetByteSize() const;

private:
    int64_t ReadSource(float* buffer, int64_t count);

    SoundFile file;
    int outputRate;
    int outChannels = 0;
    SRC_STATE* converter = nullptr;
    double ratio = 1.0;
    std::vector<float> raw;
    std::vector<float> input;
    size_t inputStart = 0;
    size_t inputFrames = 0;
    bool sourceEnded = false;
    int error = 0;
};

// Decodes a whole file. SOUND_OK and the frames (interleaved, channels
// 1 or 2, at the output rate), or the code of the failure.
int DecodeWholeSound(const std::string& path, int outputRate, std::vector<float>& frames,
                     int& channels, int64_t& sourceFrames, int& sourceRate);

} // namespace Velk
