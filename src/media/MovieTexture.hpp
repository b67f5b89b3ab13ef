// MovieTexture: a Theora movie ("ogv") playing into a 32-bit ARGB texture
// that actors draw like any other. An optional companion movie beside it,
// NAME_alpha.ogv for NAME.ogv, gives the alpha channel from its luma.
//
// Update(ms) drives the frame clock: frames whose time has come are
// decoded, late ones skipped, and only the last decoded frame of an Update
// is converted and written into the device texture (one upload per frame
// shown). The end of a movie either finishes it (it keeps showing its last
// frame) or, looping, restarts it from the first frame.
//
// A file that is missing, not "ogv", not a Theora movie, or damaged before
// its first frame leaves the texture not valid; damage found later finishes
// the movie at the last good frame. Either is reported once, naming the
// file. A damaged or missing alpha companion leaves the movie opaque; an
// alpha movie of another frame size leaves the texture not valid.
//
// The decoding, clock and conversion live here; the platform (platform/gl)
// owns the device texture and installs the factory. Main thread only.
#pragma once

#include "render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{

class FileStream;
class TheoraStream;

class MovieTexture : public Texture
{
public:
    // Opens the movie; test IsValid. Needs the platform's factory and the
    // renderer's device.
    static std::unique_ptr<MovieTexture> Create(const std::string& fileName, bool loop);
    static void InstallFactory(std::unique_ptr<MovieTexture> (*create)());

    ~MovieTexture() override;

    virtual bool IsValid() const { return valid; }
    virtual void Update(int milliseconds);
    virtual void Pause() { paused = true; }
    virtual void Stop() { finished = true; }
    virtual void Resume() { paused = false; }
    virtual bool IsPaused() const { return paused; }
    virtual bool IsFinished() const { return finished; }
    virtual const std::string& GetFileName() const { return fileName; }

    bool HasAlpha() const { return alphaDecoder != nullptr; }
    // Frames decoded and frames written into the device texture so far.
    int GetDecodedFrameCount() const { return decodedFrames; }
    int GetUploadCount() const { return uploads; }
    int GetElapsedTime() const { return elapsed; }

    // The report line of a damaged movie (also used for the alpha movie).
    static std::string FormatDamageReport(const std::string& fileName, const std::string& what);

protected:
    MovieTexture();

    // Storage for a width x height ARGB image (sizes set by then).
    virtual void CreateDeviceTexture() = 0;
    // Memory to convert one frame into, `pitch` bytes a row; null when
    // there is nowhere to write.
    virtual uint32_t* LockFrame(int& pitch) = 0;
    // Writes what was converted into the device texture.
    virtual void UnlockFrame() = 0;

private:
    void Open(const std::string& name, bool loopFlag);
    bool StartDecoders();
    // The next colour frame (and alpha frame); false when none came.
    bool DecodeFrame();
    void UploadFrame();
    void ReportDamage(const std::string& name, const std::string& what);

    bool valid = false;
    std::unique_ptr<FileStream> colorFile;
    std::unique_ptr<FileStream> alphaFile;
    std::unique_ptr<TheoraStream> colorDecoder;
    std::unique_ptr<TheoraStream> alphaDecoder;
    int nextFrameTime = 0;
    int elapsed = 0;
    bool paused = false;
    bool finished = false;
    bool loop = false;
    std::string fileName;
    std::string alphaFileName;
    int decodedFrames = 0;
    int uploads = 0;
};

} // namespace Velk
