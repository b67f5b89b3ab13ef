/*
 * Movie playback into a device texture. Create gets a platform object from the installed factory
 * and opens the colour movie and an optional alpha companion, each as a FileStream read by its own
 * TheoraStream. Update runs the frame clock, decoding colour and alpha in step. Only the last
 * frame decoded in an Update is converted into the memory from LockFrame and written by
 * UnlockFrame. Looping restarts both decoders, which seek their streams back to the start.
 */
#include "media/MovieTexture.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"
#include "files/PathUtils.hpp"
#include "media/TheoraStream.hpp"
#include "media/YCbCrConverter.hpp"
#include "render/PlainTexture.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Null until the platform installs it; Create panics without it.
std::unique_ptr<MovieTexture> (*factory)() = nullptr;

bool FileExists(const std::string& name)
{
    return !name.empty() && BundleSystem::GetInstance()->PathExists(name, FIND_FILE);
}

std::unique_ptr<FileStream> OpenMovieFile(const std::string& name)
{
    return std::make_unique<FileStream>(name, FILE_OPEN_READ | FILE_SHARE_READ);
}

} // namespace

std::unique_ptr<MovieTexture> MovieTexture::Create(const std::string& fileName, bool loop)
{
    if (!factory)
        VELK_PANIC("Velk::MovieTexture.Create(): no movie texture factory installed");
    std::unique_ptr<MovieTexture> texture = factory();
    // Open's result is never returned; a failed open leaves IsValid false and no device texture
    // created.
    texture->Open(fileName, loop);
    return texture;
}

void MovieTexture::InstallFactory(std::unique_ptr<MovieTexture> (*create)())
{
    factory = create;
}

MovieTexture::MovieTexture() = default;

MovieTexture::~MovieTexture()
{
    // Decoders before the streams they read.
    colorDecoder.reset();
    alphaDecoder.reset();
    colorFile.reset();
    alphaFile.reset();
}

std::string MovieTexture::FormatDamageReport(const std::string& name, const std::string& what)
{
    return "Velk::MovieTexture: movie \"" + name + "\" cannot be played: " + what + "\n";
}

void MovieTexture::ReportDamage(const std::string& name, const std::string& what)
{
    DebugError(FormatDamageReport(name, what));
}

void MovieTexture::Open(const std::string& name, bool loopFlag)
{
    // Name and loop flag are kept even when opening fails, so GetFileName still answers; Movie
    // compares it to decide whether to reopen.
    fileName = name;
    loop = loopFlag;
    format = TEXTURE_FORMAT_ARGB8888;
    if (ExtractFileExtension(name) != "ogv" || !FileExists(name))
        return;
    colorFile = OpenMovieFile(name);
    colorDecoder = std::make_unique<TheoraStream>(*colorFile);

    // For "movies/intro.ogv" the companion is "movies/intro_alpha.ogv".
    alphaFileName = ExtractPathWithoutExtension(name) + "_alpha." + ExtractFileExtension(name);
    if (FileExists(alphaFileName))
    {
        alphaFile = OpenMovieFile(alphaFileName);
        alphaDecoder = std::make_unique<TheoraStream>(*alphaFile);
    }
    // False only when the colour movie cannot start; a failing alpha movie is dropped and the
    // movie stays opaque.
    if (!StartDecoders())
        return;
    width = colorDecoder->GetFrameWidth();
    height = colorDecoder->GetFrameHeight();
    if (alphaDecoder &&
        (alphaDecoder->GetFrameWidth() != width || alphaDecoder->GetFrameHeight() != height))
    {
        ReportDamage(name, "its alpha movie \"" + alphaFileName + "\" has another frame size");
        alphaDecoder.reset();
        alphaFile.reset();
        return;
    }
    // Set only once width and height are known, since the device texture is created at that size.
    valid = true;
    CreateDeviceTexture();
}

// Used both by Open and for each loop restart, because Start rewinds its stream and rereads the
// headers.
bool MovieTexture::StartDecoders()
{
    if (!colorDecoder->Start())
    {
        ReportDamage(fileName, colorDecoder->GetDamage());
        return false;
    }
    if (alphaDecoder && !alphaDecoder->Start())
    {
        ReportDamage(alphaFileName, alphaDecoder->GetDamage());
        alphaDecoder.reset();
        alphaFile.reset();
    }
    return true;
}

bool MovieTexture::DecodeFrame()
{
    // Reaching the end is reported as nothing; only damage is reported.
    const TheoraStream::Result result = colorDecoder->DecodeNextFrame();
    if (result == TheoraStream::Result::Damaged)
        ReportDamage(fileName, colorDecoder->GetDamage());
    if (result != TheoraStream::Result::Frame)
        return false;
    ++decodedFrames;
    // Alpha is decoded in step with colour; an alpha movie that ends early keeps its last frame.
    if (alphaDecoder && alphaDecoder->DecodeNextFrame() == TheoraStream::Result::Damaged)
    {
        // The movie goes on opaque.
        ReportDamage(alphaFileName, alphaDecoder->GetDamage());
        alphaDecoder.reset();
        alphaFile.reset();
    }
    return true;
}

void MovieTexture::Update(int milliseconds)
{
    if (!valid || paused || finished)
        return;
    // Example at 25 frames a second from the start: Update(100) decodes frames ending at 40, 80
    // and 120 ms, stops because 120 is not below 100, and uploads only the third frame.
    elapsed += milliseconds;
    if (elapsed < nextFrameTime)
        return;
    bool decoded = false;
    do
    {
        if (!DecodeFrame())
        {
            // The end, or damage: a damaged movie stops where it broke.
            const bool damaged = !colorDecoder->GetDamage().empty();
            // A movie that never produced a frame is not restarted, so a looped empty movie
            // finishes instead of restarting on every Update.
            if (!loop || damaged || decodedFrames == 0)
            {
                finished = true;
                break;
            }
            if (!StartDecoders())
            {
                finished = true;
                break;
            }
            // Frame times start again from the first frame, so the clock is reset with them.
            nextFrameTime = 0;
            elapsed = 0;
            if (!DecodeFrame())
            {
                finished = true;
                break;
            }
        }
        decoded = true;
        nextFrameTime = static_cast<int>(colorDecoder->GetFrameTime() * 1000.0);
    } while (nextFrameTime < elapsed);
    if (decoded)
        UploadFrame();
}

void MovieTexture::UploadFrame()
{
    // Nothing to upload when no picture exists yet, for example after only a duplicate frame.
    if (!colorDecoder->HasFrame())
        return;
    int pitch = 0;
    uint32_t* pixels = LockFrame(pitch);
    if (!pixels)
        return;
    YCbCrFrame frame = colorDecoder->GetFrame();
    // Clipped to the header size the device texture was made with, so the conversion never writes
    // past it.
    frame.width = std::min(frame.width, width);
    frame.height = std::min(frame.height, height);
    YCbCrPlane alpha;
    const bool withAlpha = alphaDecoder && alphaDecoder->HasFrame();
    if (withAlpha)
        alpha = alphaDecoder->GetFrame().y;
    ConvertYCbCrToArgb(frame, withAlpha ? &alpha : nullptr, pixels, pitch);
    UnlockFrame();
    ++uploads;
}

} // namespace Velk
