// libFuzzer target for the movie decoder. Any bytes are taken as an Ogg
// file: the headers are read, every frame is decoded and converted to ARGB
// (with the frame's own luma as alpha every other frame, so that the alpha
// path runs too) until the end or the damage the decoder reports. A report
// of the engine ends the input; an assertion failure, a crash or an
// out-of-bounds read is a find. Built with VELK_BUILD_FUZZERS (see
// README.md).
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "files/MemoryStream.hpp"
#include "media/TheoraStream.hpp"
#include "media/YCbCrConverter.hpp"

#include <cstdint>
#include <vector>

namespace
{

// A report ends this input only, not the fuzzer.
[[noreturn]] void ThrowReport(const char* report, void*)
{
    throw Velk::Exception::Panic(report);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = (Velk::SetFatalHook(&ThrowReport, nullptr), true);
    (void)hooked;
    if (size > (1 << 24))
        return 0;
    try
    {
        Velk::MemoryStream stream(data, static_cast<int>(size), 0);
        Velk::TheoraStream decoder(stream);
        if (!decoder.Start())
            return 0;
        std::vector<uint32_t> pixels(size_t(decoder.GetFrameWidth()) * decoder.GetFrameHeight());
        for (int frame = 0; frame < 1000; ++frame)
        {
            if (decoder.DecodeNextFrame() != Velk::TheoraStream::Result::Frame)
                break;
            if (!decoder.HasFrame())
                continue;
            const Velk::YCbCrFrame planes = decoder.GetFrame();
            const Velk::YCbCrPlane alpha = planes.y;
            Velk::ConvertYCbCrToArgb(planes, frame % 2 ? &alpha : nullptr, pixels.data(),
                                     decoder.GetFrameWidth() * 4);
        }
    }
    catch (const Velk::Exception::Panic&)
    {
    }
    return 0;
}
