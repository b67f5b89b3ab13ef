/*
 * Connects libsndfile to the bundle system and layers rate and channel conversion on top.
 * SoundFile gives libsndfile a table of static callbacks that forward to its Callback methods;
 * these keep a byte position and the file size and record the first real failure. SoundDecoder
 * reads frames from it in fixed chunks, keeps at most two channels and, when the rates differ,
 * passes them through a libsamplerate converter. DecodeWholeSound drives one decoder to the end
 * into a growing vector and folds what the decoder and the file recorded into one result code.
 */
#include "sound/SoundFile.hpp"

#include "files/BundleSystem.hpp"
#include "sound/SoundErrors.hpp"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace Velk
{

namespace
{

sf_count_t VioLength(void* user)
{
    return static_cast<SoundFile*>(user)->CallbackLength();
}
sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<SoundFile*>(user)->CallbackSeek(offset, whence);
}
sf_count_t VioRead(void* buffer, sf_count_t count, void* user)
{
    return static_cast<SoundFile*>(user)->CallbackRead(buffer, count);
}
sf_count_t VioWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t VioTell(void* user)
{
    return static_cast<SoundFile*>(user)->CallbackTell();
}

// The user pointer given to sf_open_virtual is the SoundFile itself, which these functions cast
// back, so the object must stay at its address while the file is open.
SF_VIRTUAL_IO gVirtualIo = {&VioLength, &VioSeek, &VioRead, &VioWrite, &VioTell};

// Frames read from the file per step while converting.
constexpr int64_t kChunkFrames = 2048;
// Whole sounds above this many bytes are refused (about 45 minutes of
// stereo at 48 kHz): they belong in a stream.
constexpr uint64_t kMaxSampleBytes = uint64_t(1) << 30;

} // namespace

SoundFile::~SoundFile()
{
    Close();
}

int SoundFile::Open(const std::string& filePath)
{
    Close();
    fileError = SOUND_OK;
    path = filePath;
    // A missing handle is the only case reported as not found; a file that opens but cannot be
    // identified gets another code below.
    handle = BundleSystem::GetInstance()->OpenFile(filePath, FILE_OPEN_READ);
    if (!handle)
        return SOUND_ERR_FILE_NOTFOUND;
    const int64_t length = BundleSystem::GetInstance()->GetFileSize(handle);
    size = length > 0 ? length : 0;
    position = 0;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    file = sf_open_virtual(&gVirtualIo, SFM_READ, &info, this);
    if (!file)
    {
        // A recorded read, seek or parameter failure wins. Otherwise an empty file counts as ended
        // early and anything else as an unreadable format, so a 0-byte loose file gives
        // SOUND_ERR_FILE_EOF.
        const int code = fileError != SOUND_OK && fileError != SOUND_ERR_FILE_EOF ? fileError
                         : size == 0 ? SOUND_ERR_FILE_EOF
                                     : SOUND_ERR_FORMAT;
        Close();
        return code;
    }
    // The rate later divides and the channel count sizes buffers, so a header with no channels or
    // no rate is refused here.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
    {
        Close();
        return SOUND_ERR_FORMAT;
    }
    channels = info.channels;
    rate = info.samplerate;
    frames = info.frames;
    return SOUND_OK;
}

void SoundFile::Close()
{
    if (file)
        sf_close(file);
    file = nullptr;
    if (handle)
        BundleSystem::GetInstance()->CloseFile(handle);
    handle = nullptr;
    channels = 0;
    rate = 0;
    frames = 0;
}

int64_t SoundFile::Read(float* buffer, int64_t count)
{
    if (!file || count <= 0)
        return 0;
    const sf_count_t got = sf_readf_float(file, buffer, count);
    return got > 0 ? got : 0;
}

bool SoundFile::Rewind()
{
    // Opened afresh rather than seeked: the decoders' seeking (a bisection
    // over an Ogg file's pages) can loop for ever on a damaged file, and a
    // new start is cheap.
    if (!file)
        return false;
    // Open overwrites path, so the name is copied first. Channels and rate must match the first
    // opening, or the decoder's buffers sized for them would no longer fit.
    const std::string again = path;
    const int oldChannels = channels;
    const int oldRate = rate;
    return Open(again) == SOUND_OK && channels == oldChannels && rate == oldRate;
}

void SoundFile::NoteFileError(int code)
{
    // Keeps the first real failure: an end-of-file note may be replaced by a later bad read or
    // failed seek, but nothing replaces those.
    if (fileError == SOUND_OK || fileError == SOUND_ERR_FILE_EOF)
        fileError = code;
}

int64_t SoundFile::CallbackLength()
{
    return size;
}

int64_t SoundFile::CallbackSeek(int64_t offset, int whence)
{
    if (!handle)
    {
        NoteFileError(SOUND_ERR_INVALID_PARAM);
        return -1;
    }
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = position + offset;
    else if (whence == SEEK_END)
        target = size + offset;
    if (target < 0)
        target = 0;
    // Past the end, as a plain file allows: reads there find nothing. The
    // decoder does this to skip a chunk whose size runs beyond the file.
    if (target > size)
    {
        // With size 1000, a seek to 1200 returns 1200 without touching the bundle; the next read
        // sees position >= size and returns 0.
        position = target;
        return position;
    }
    const int64_t reached = BundleSystem::GetInstance()->SeekFile(handle, target, 0);
    if (reached != target)
    {
        NoteFileError(SOUND_ERR_FILE_COULDNOTSEEK);
        // On a partial seek the position follows where the bundle really is, so CallbackTell stays
        // truthful while the caller still gets -1.
        if (reached >= 0)
            position = reached;
        return -1;
    }
    position = reached;
    return position;
}

int64_t SoundFile::CallbackRead(void* buffer, int64_t count)
{
    if (!handle)
    {
        NoteFileError(SOUND_ERR_INVALID_PARAM);
        return 0;
    }
    if (count <= 0)
        return 0;
    if (position >= size)
    {
        NoteFileError(SOUND_ERR_FILE_EOF);
        return 0;
    }
    const int32_t asked = int32_t(std::min<int64_t>(count, INT32_MAX));
    const int32_t got = BundleSystem::GetInstance()->ReadFile(handle, buffer, asked);
    if (got < 0)
    {
        NoteFileError(SOUND_ERR_FILE_BAD);
        return 0;
    }
    position += got;
    if (got < asked)
        NoteFileError(SOUND_ERR_FILE_EOF);
    return got;
}

SoundDecoder::SoundDecoder(int outputRate) : outputRate(outputRate) {}

SoundDecoder::~SoundDecoder()
{
    if (converter)
        src_delete(converter);
}

int SoundDecoder::Open(const std::string& path)
{
    const int result = file.Open(path);
    if (result != SOUND_OK)
        return result;
    // Mono stays mono and anything wider keeps its first two channels; a 6-channel file is read
    // into raw and copied down to stereo.
    outChannels = std::min(file.GetChannels(), 2);
    // Output frames per source frame: 48,000 / 44,100 = 1.088 for a 44,100 Hz file on a 48,000 Hz
    // output.
    ratio = double(outputRate) / file.GetRate();
    raw.resize(size_t(kChunkFrames) * size_t(file.GetChannels()));
    if (file.GetRate() != outputRate)
    {
        int srcError = 0;
        converter = src_new(SRC_SINC_FASTEST, outChannels, &srcError);
        if (!converter || !src_is_valid_ratio(ratio))
            return SOUND_ERR_RESAMPLE;
        input.resize(size_t(kChunkFrames) * size_t(outChannels));
    }
    return SOUND_OK;
}

int64_t SoundDecoder::GetOutputFrames() const
{
    // Rounded to the nearest frame: 22,050 source frames at 22,050 Hz with a 48,000 Hz output give
    // 22,050 * 2.1769 = 48,000 frames.
    return int64_t(double(file.GetFrames()) * ratio + 0.5);
}

int64_t SoundDecoder::ReadSource(float* buffer, int64_t count)
{
    const int channels = file.GetChannels();
    int64_t done = 0;
    while (done < count)
    {
        const int64_t step = std::min(count - done, kChunkFrames);
        float* target = channels == outChannels ? buffer + done * outChannels : raw.data();
        const int64_t got = file.Read(target, step);
        if (got <= 0)
            break;
        if (channels != outChannels)
            for (int64_t i = 0; i < got; ++i)
            {
                buffer[(done + i) * 2] = raw[size_t(i * channels)];
                buffer[(done + i) * 2 + 1] = raw[size_t(i * channels + 1)];
            }
        done += got;
        if (got < step)
            break;
    }
    return done;
}

int64_t SoundDecoder::Decode(float* buffer, int64_t count)
{
    if (!converter)
        return ReadSource(buffer, count);
    int64_t produced = 0;
    int stalls = 0;
    while (produced < count && error == SOUND_OK)
    {
        // Input is refilled only once the converter has consumed all of it. A short fill marks the
        // source ended, so later passes flush the converter's tail with end_of_input set.
        if (inputFrames == 0 && !sourceEnded)
        {
            inputStart = 0;
            inputFrames = size_t(ReadSource(input.data(), kChunkFrames));
            if (inputFrames < size_t(kChunkFrames))
                sourceEnded = true;
        }
        SRC_DATA data;
        std::memset(&data, 0, sizeof(data));
        data.data_in = input.data() + inputStart * size_t(outChannels);
        data.input_frames = long(inputFrames);
        data.data_out = buffer + produced * outChannels;
        data.output_frames = long(count - produced);
        data.end_of_input = sourceEnded ? 1 : 0;
        data.src_ratio = ratio;
        if (src_process(converter, &data) != 0)
        {
            error = SOUND_ERR_RESAMPLE;
            break;
        }
        // The converter may take only part of the input; the rest stays in place for the next
        // pass, addressed through inputStart.
        inputStart += size_t(data.input_frames_used);
        inputFrames -= size_t(data.input_frames_used);
        produced += data.output_frames_gen;
        // Damaged files can bring the converter to a state where it takes
        // nothing and gives nothing: end the sound there rather than spin.
        if (data.input_frames_used == 0 && data.output_frames_gen == 0 && ++stalls > 4)
        {
            error = SOUND_ERR_RESAMPLE;
            break;
        }
        // Any progress resets the count, so only five consecutive empty passes end the sound.
        if (data.input_frames_used != 0 || data.output_frames_gen != 0)
            stalls = 0;
        // The normal end: all input has been fed with end_of_input set and the converter has
        // nothing left to give.
        if (sourceEnded && inputFrames == 0 && data.output_frames_gen == 0)
            break;
    }
    return produced;
}

bool SoundDecoder::Rewind()
{
    if (!file.Rewind())
        return false;
    if (converter)
        src_reset(converter);
    inputStart = 0;
    inputFrames = 0;
    sourceEnded = false;
    return true;
}

size_t SoundDecoder::GetByteSize() const
{
    // The converter's own state is not visible; its sinc filter state for
    // two channels stays below this figure.
    const size_t converterBytes = converter ? 64 * 1024 : 0;
    return (raw.capacity() + input.capacity()) * sizeof(float) + converterBytes + sizeof(*this);
}

int DecodeWholeSound(const std::string& path, int outputRate, std::vector<float>& frames,
                     int& channels, int64_t& sourceFrames, int& sourceRate)
{
    SoundDecoder decoder(outputRate);
    const int result = decoder.Open(path);
    if (result != SOUND_OK)
        return result;
    channels = decoder.GetChannels();
    sourceFrames = decoder.GetFile().GetFrames();
    sourceRate = decoder.GetFile().GetRate();
    // The header's length decides the first allocation only as far as the
    // file could plausibly expand (a header may lie); the buffer grows as
    // the frames really arrive, up to the limit for a whole sound.
    const uint64_t announced = uint64_t(std::max<int64_t>(0, decoder.GetOutputFrames()));
    // The first allocation is capped at sixteen frames per byte of file: a 1 MiB file allows at
    // most 16,777,216 frames, whatever its header announces.
    const uint64_t plausible = uint64_t(decoder.GetFile().GetFileSize()) * 64 / sizeof(float);
    const uint64_t limit = kMaxSampleBytes / sizeof(float) / uint64_t(channels);
    // A header length this large stands for an unknown length, so the early refusal is skipped and
    // the count in the loop decides.
    if (sourceFrames < INT64_MAX / 4 && announced > limit)
        return SOUND_ERR_TOO_LARGE;
    frames.clear();
    frames.resize(size_t(std::min(announced, plausible) + 64) * size_t(channels));
    size_t done = 0;
    for (;;)
    {
        // The buffer doubles, or grows to just enough for one more chunk if that is more, so each
        // Decode call writes inside the buffer.
        if ((done + size_t(kChunkFrames)) * size_t(channels) > frames.size())
            frames.resize(
                std::max(frames.size() * 2, (done + size_t(kChunkFrames)) * size_t(channels)));
        const int64_t got = decoder.Decode(frames.data() + done * size_t(channels), kChunkFrames);
        if (got <= 0)
            break;
        done += size_t(got);
        if (done > limit)
            return SOUND_ERR_TOO_LARGE;
    }
    // A conversion failure is checked first, then a bad read or failed seek; a recorded end of
    // file alone still counts as success.
    if (decoder.GetError() != SOUND_OK)
        return decoder.GetError();
    const int fileError = decoder.GetFile().GetFileError();
    if (fileError == SOUND_ERR_FILE_BAD || fileError == SOUND_ERR_FILE_COULDNOTSEEK)
        return fileError;
    // A file that claims frames yet decodes none is treated as damaged; one whose header says zero
    // frames returns SOUND_OK with no frames.
    if (done == 0 && sourceFrames > 0)
        return SOUND_ERR_FORMAT;
    frames.resize(done * size_t(channels));
    frames.shrink_to_fit();
    return SOUND_OK;
}

} // namespace Velk
