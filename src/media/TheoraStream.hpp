// One Theora movie file, demultiplexed with libogg and decoded with
// libtheora: the pages are read 4096 bytes at a time from an engine Stream
// (so a movie may sit in a packed bundle), every logical stream of the file
// gets an Ogg stream state, and only the one whose headers libtheora accepts
// is decoded; audio and other streams are skipped.
//
// Damaged data never asserts here: a stream that stops making sense (bad
// headers, a hole in the pages, a packet the decoder refuses, bytes left over
// at the end of the file) puts the stream into the damaged state and
// GetDamage() says what was wrong. Decoding then stops.
#pragma once

#include "media/YCbCrConverter.hpp"

#include <map>
#include <memory>
#include <ogg/ogg.h>
#include <string>
#include <theora/theoradec.h>

namespace Velk
{

class Stream;

class TheoraStream
{
public:
    enum class Result
    {
        Frame,
        End,
        Damaged,
    };

    explicit TheoraStream(Stream& stream);
    ~TheoraStream();

    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    // Seeks the stream to its start and reads the headers up to the first
    // video packet; false when the file has no Theora stream, its headers are
    // damaged, or its pixel format is not 4:2:0 (GetDamage tells which).
    bool Start();
    // Decodes the next frame; its picture and time are then current.
    Result DecodeNextFrame();

    // The coded frame (multiples of 16) and the picture inside it.
    int GetFrameWidth() const { return static_cast<int>(info.frame_width); }
    int GetFrameHeight() const { return static_cast<int>(info.frame_height); }
    int GetPictureX() const { return static_cast<int>(info.pic_x); }
    int GetPictureY() const { return static_cast<int>(info.pic_y); }
    int GetPictureWidth() const { return static_cast<int>(info.pic_width); }
    int GetPictureHeight() const { return static_cast<int>(info.pic_height); }
    // Frames per second as the headers give it.
    double GetFrameRate() const;
    // The end of the current frame's display time, in seconds, from the
    // granule position of its packet.
    double GetFrameTime() const { return frameTime; }
    bool HasFrame() const { return hasFrame; }
    // The last packet repeated the frame before it (an empty packet).
    bool IsDuplicateFrame() const { return duplicate; }
    // The current frame's planes (valid while HasFrame()).
    YCbCrFrame GetFrame() const;
    // Empty unless the stream is damaged.
    const std::string& GetDamage() const { return damage; }

private:
    void Reset();
    // Takes the next page into `page`; false at the end of the stream.
    bool TakePage(ogg_page& page);
    // Routes a page to its stream's state, creating the state on the
    // page that begins the stream.
    void RoutePage(ogg_page& page);
    // The next packet of the Theora stream; false at its end or on damage.
    bool TakeVideoPacket(ogg_packet& packet);
    bool Fail(const std::string& what);

    Stream& stream;
    ogg_sync_state sync{};
    bool syncReady = false;
    std::map<int, ogg_stream_state> streams;
    int videoSerial = -1;
    bool haveVideo = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_ycbcr_buffer buffer{};
    // The first video packet, read while looking for the end of the headers.
    ogg_packet pendingPacket{};
    bool hasPendingPacket = false;
    bool endOfFile = false;
    bool hasFrame = false;
    bool duplicate = false;
    ogg_int64_t granulePosition = -1;
    double frameTime = 0.0;
    std::string damage;
};

} // namespace Velk
