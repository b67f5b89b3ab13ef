/*
 * Ogg demultiplexing and Theora decoding over an engine Stream. TakePage fills the Ogg sync buffer
 * from the stream, and RoutePage hands each page to the state of its logical stream. Start feeds
 * header packets to libtheora until one stream is accepted, keeping the first data packet aside.
 * DecodeNextFrame pulls video packets through TakeVideoPacket. Every failure goes through Fail,
 * whose first message is kept and makes all later decoding return Damaged until the next Start.
 */
#include "media/TheoraStream.hpp"

#include "files/Stream.hpp"

namespace Velk
{

namespace
{

constexpr int pageReadSize = 4096;
// Larger frames than any device texture takes are refused before the
// decoder allocates its planes.
constexpr unsigned maxFrameSide = 16384;

} // namespace

TheoraStream::TheoraStream(Stream& stream_) : stream(stream_)
{
    // Initialised here so that Reset and the destructor may clear them even if Start was never
    // called.
    th_info_init(&info);
    th_comment_init(&comment);
}

TheoraStream::~TheoraStream()
{
    // Reset leaves info and comment freshly initialised, so they are cleared once more here.
    Reset();
    th_info_clear(&info);
    th_comment_clear(&comment);
}

// Frees everything Start built and returns to the state before Start, so Start may be called again
// to restart the movie. The sync state is cleared only if it was initialised.
void TheoraStream::Reset()
{
    if (decoder)
        th_decode_free(decoder);
    decoder = nullptr;
    if (setup)
        th_setup_free(setup);
    setup = nullptr;
    for (auto& entry : streams)
        ogg_stream_clear(&entry.second);
    // Each stream state is cleared before the map drops it.
    streams.clear();
    if (syncReady)
        ogg_sync_clear(&sync);
    syncReady = false;
    // Reinitialised so the header parser of the next Start begins from empty info.
    th_info_clear(&info);
    th_comment_clear(&comment);
    th_info_init(&info);
    th_comment_init(&comment);
    videoSerial = -1;
    haveVideo = false;
    hasPendingPacket = false;
    endOfFile = false;
    hasFrame = false;
    duplicate = false;
    granulePosition = -1;
    frameTime = 0.0;
    damage.clear();
}

// Keeps the first message only; returns false so callers can write `return Fail(...)`.
bool TheoraStream::Fail(const std::string& what)
{
    if (damage.empty())
        damage = what;
    return false;
}

double TheoraStream::GetFrameRate() const
{
    // A zero denominator gives 0 instead of a division by zero; 30000/1001 gives about 29.97.
    if (info.fps_denominator == 0)
        return 0.0;
    return static_cast<double>(info.fps_numerator) / info.fps_denominator;
}

bool TheoraStream::TakePage(ogg_page& page)
{
    for (;;)
    {
        const int result = ogg_sync_pageout(&sync, &page);
        if (result > 0)
            return true;
        if (result < 0)
            return Fail("the Ogg pages are damaged");
        // Once the stream is exhausted, the pages still buffered are drained first.
        if (endOfFile)
        {
            // Bytes buffered but never returned as a page mean the file was cut inside a page.
            if (sync.fill > sync.returned)
                return Fail("the file ends inside a page");
            return false;
        }
        char* space = ogg_sync_buffer(&sync, pageReadSize);
        if (!space)
            return Fail("out of memory for Ogg pages");
        // A read of 0 or less marks the end; the loop then runs once more to drain what is left.
        const int read = stream.Read(space, pageReadSize);
        if (read <= 0)
        {
            endOfFile = true;
            continue;
        }
        ogg_sync_wrote(&sync, read);
    }
}

void TheoraStream::RoutePage(ogg_page& page)
{
    const int serial = ogg_page_serialno(&page);
    auto found = streams.find(serial);
    if (found == streams.end())
    {
        // Pages of a stream whose beginning was not seen, and of streams
        // that are not the video once it is known, have nowhere to go.
        if (!ogg_page_bos(&page) || haveVideo)
            return;
        found = streams.emplace(serial, ogg_stream_state{}).first;
        ogg_stream_init(&found->second, serial);
    }
    // A page refused by its stream state, such as one out of sequence, damages the stream.
    if (ogg_stream_pagein(&found->second, &page) != 0)
        Fail("an Ogg page does not fit its stream");
}

bool TheoraStream::Start()
{
    Reset();
    // Rewinding lets Start restart a movie that has already been read, for looping.
    stream.Seek(0, Stream::SEEK_FROM_START);
    ogg_sync_init(&sync);
    syncReady = true;

    // Headers: every packet of every stream goes to the header parser until
    // one stream is accepted as Theora; then that stream's packets until the
    // first video packet.
    std::map<int, bool> refused;
    bool headersDone = false;
    ogg_page page;
    while (!headersDone)
    {
        if (!TakePage(page))
        {
            if (!damage.empty())
                return false;
            return Fail(haveVideo ? "the movie ends before its first frame"
                                  : "the file holds no Theora video");
        }
        RoutePage(page);
        if (!damage.empty())
            return false;
        const int serial = ogg_page_serialno(&page);
        auto found = streams.find(serial);
        // Indexing `refused` adds false for a serial not seen before; that only means not refused.
        if (found == streams.end() || refused[serial] || (haveVideo && serial != videoSerial))
            continue;
        ogg_packet packet;
        for (;;)
        {
            const int got = ogg_stream_packetout(&found->second, &packet);
            if (got == 0)
                break;
            if (got < 0)
                return Fail("the video headers are damaged");
            const int result = th_decode_headerin(&info, &comment, &setup, &packet);
            // A positive result is a header packet that was consumed; the stream becomes the
            // video.
            if (result > 0)
            {
                haveVideo = true;
                videoSerial = serial;
                continue;
            }
            if (result == 0 && haveVideo)
            {
                // The first data packet has already been taken out of its stream, so it is kept
                // for the first DecodeNextFrame.
                pendingPacket = packet;
                hasPendingPacket = true;
                headersDone = true;
                break;
            }
            // A stream that is not Theora, such as an audio stream, is skipped for the rest of the
            // file.
            if (result == TH_ENOTFORMAT && !haveVideo)
            {
                refused[serial] = true;
                break;
            }
            return Fail("the video headers are damaged");
        }
    }
    // Streams other than the video are not needed any more.
    for (auto it = streams.begin(); it != streams.end();)
    {
        if (it->first == videoSerial)
        {
            ++it;
            continue;
        }
        ogg_stream_clear(&it->second);
        it = streams.erase(it);
    }

    // Only 4:2:0 is taken because the converter uses one chroma sample per 2 x 2 pixel block.
    if (info.pixel_fmt != TH_PF_420)
        return Fail("the video is not in 4:2:0 format");
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > maxFrameSide ||
        info.frame_height > maxFrameSide)
        return Fail("the frame size is not supported");
    decoder = th_decode_alloc(&info, setup);
    if (!decoder)
        return Fail("the video headers are damaged");
    int maxLevel = 0;
    th_decode_ctl(decoder, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof(maxLevel));
    int level = 0;
    // Decodes with post-processing level 0.
    th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
    return true;
}

bool TheoraStream::TakeVideoPacket(ogg_packet& packet)
{
    // The packet kept by Start comes before any other.
    if (hasPendingPacket)
    {
        packet = pendingPacket;
        hasPendingPacket = false;
        return true;
    }
    auto found = streams.find(videoSerial);
    // Without a video stream state there is no packet and no damage, which DecodeNextFrame reports
    // as End.
    if (found == streams.end())
        return false;
    for (;;)
    {
        const int got = ogg_stream_packetout(&found->second, &packet);
        if (got > 0)
            return true;
        // A negative result is a gap in the packet sequence.
        if (got < 0)
            return Fail("a video packet is missing");
        ogg_page page;
        if (!TakePage(page))
            return false;
        RoutePage(page);
        if (!damage.empty())
            return false;
    }
}

TheoraStream::Result TheoraStream::DecodeNextFrame()
{
    // Damaged also covers a failed or missing Start, so nothing is decoded after any failure.
    if (!decoder || !damage.empty())
        return Result::Damaged;
    ogg_packet packet;
    if (!TakeVideoPacket(packet))
        return damage.empty() ? Result::End : Result::Damaged;
    // A packet that carries a granule position hands it to the decoder, keeping frame times in
    // line with the file.
    if (packet.granulepos >= 0)
        th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos,
                      sizeof(packet.granulepos));
    const int result = th_decode_packetin(decoder, &packet, &granulePosition);
    if (result != 0 && result != TH_DUPFRAME)
    {
        Fail("a video packet is damaged");
        return Result::Damaged;
    }
    duplicate = result == TH_DUPFRAME;
    // A duplicate frame before any real one has no picture to show.
    if (result == TH_DUPFRAME && !hasFrame)
    {
        frameTime = th_granule_time(decoder, granulePosition);
        return Result::Frame;
    }
    // For a later duplicate, the decoder hands back the previous picture again.
    if (th_decode_ycbcr_out(decoder, buffer) != 0)
    {
        Fail("a video frame could not be decoded");
        return Result::Damaged;
    }
    hasFrame = true;
    frameTime = th_granule_time(decoder, granulePosition);
    return Result::Frame;
}

YCbCrFrame TheoraStream::GetFrame() const
{
    // Plane 0 is luma, planes 1 and 2 are Cb and Cr. The pointers refer to the decoder's buffers,
    // which the next decode overwrites.
    YCbCrFrame frame;
    frame.width = buffer[0].width;
    frame.height = buffer[0].height;
    frame.y = {buffer[0].data, buffer[0].stride};
    frame.cb = {buffer[1].data, buffer[1].stride};
    frame.cr = {buffer[2].data, buffer[2].stride};
    return frame;
}

} // namespace Velk
