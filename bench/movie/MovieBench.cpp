// Movie decoding: frames per second of our path (libtheora through
// TheoraStream, then the SSE2 conversion to ARGB) for a 1280x720 Theora
// movie on one core, against `ffmpeg -threads 1` decoding the same file to
// BGRA frames in the same run; and the share of one core that playing the
// movie at its own frame rate would take. Not a test: run it by hand.
//
//   movie_bench [MOVIE.ogv]
//
// Without an argument the movie is made with ffmpeg's libtheora encoder
// (testsrc2, 1280x720, 30 fps, 10 s) in the temporary directory first.
#include "files/MemoryStream.hpp"
#include "media/TheoraStream.hpp"
#include "media/YCbCrConverter.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double ChildrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

struct Run
{
    int frames = 0;
    double seconds = 0.0;
    double movieSeconds = 0.0;
};

// Decodes and converts every frame; `convert` picks the conversion.
Run DecodeAll(const std::vector<char>& bytes, bool fastConversion)
{
    Velk::MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), 0);
    Velk::TheoraStream decoder(stream);
    Run run;
    const double start = ProcessSeconds();
    if (!decoder.Start())
    {
        std::fprintf(stderr, "movie_bench: the movie cannot be played: %s\n",
                     decoder.GetDamage().c_str());
        std::exit(1);
    }
    std::vector<uint32_t> pixels(size_t(decoder.GetFrameWidth()) * decoder.GetFrameHeight());
    while (decoder.DecodeNextFrame() == Velk::TheoraStream::Result::Frame)
    {
        ++run.frames;
        const Velk::YCbCrFrame frame = decoder.GetFrame();
        if (fastConversion)
            Velk::ConvertYCbCrToArgb(frame, nullptr, pixels.data(), frame.width * 4);
        else
            Velk::ConvertYCbCrToArgbScalar(frame, nullptr, pixels.data(), frame.width * 4);
    }
    run.seconds = ProcessSeconds() - start;
    run.movieSeconds = decoder.GetFrameTime();
    return run;
}

Run RunFfmpeg(const std::string& movie, int frames)
{
    const std::string command = "ffmpeg -hide_banner -loglevel error -threads 1 -i '" + movie +
                                "' -threads 1 -pix_fmt bgra -f null - </dev/null";
    const double before = ChildrenSeconds();
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "movie_bench: ffmpeg failed: %s\n", command.c_str());
        std::exit(1);
    }
    Run run;
    run.frames = frames;
    run.seconds = ChildrenSeconds() - before;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::string movie;
    if (argc > 1)
        movie = argv[1];
    else
    {
        const char* tmp = std::getenv("TMPDIR");
        movie = std::string(tmp ? tmp : "/tmp") + "/velk_movie_bench_1280x720.ogv";
        std::ifstream existing(movie);
        if (!existing.good())
        {
            std::printf("making %s with ffmpeg's libtheora encoder...\n", movie.c_str());
            const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                                     "testsrc2=size=1280x720:rate=30:duration=10 -c:v libtheora "
                                     "-q:v 7 '" +
                                     movie + "' </dev/null";
            if (std::system(make.c_str()) != 0)
            {
                std::fprintf(stderr, "movie_bench: could not make the movie\n");
                return 1;
            }
        }
    }
    std::ifstream in(movie, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        std::fprintf(stderr, "movie_bench: cannot read %s\n", movie.c_str());
        return 1;
    }

    // Each measured three times; the best run counts.
    Run ours, formula, ffmpeg;
    for (int round = 0; round < 3; ++round)
    {
        const Run a = DecodeAll(bytes, true);
        const Run b = DecodeAll(bytes, false);
        const Run c = RunFfmpeg(movie, a.frames);
        if (round == 0 || a.seconds < ours.seconds)
            ours = a;
        if (round == 0 || b.seconds < formula.seconds)
            formula = b;
        if (round == 0 || c.seconds < ffmpeg.seconds)
            ffmpeg = c;
    }
    const double oursFps = ours.frames / ours.seconds;
    const double formulaFps = formula.frames / formula.seconds;
    const double ffmpegFps = ffmpeg.frames / ffmpeg.seconds;
    std::printf("movie: %s, %d frames, %.2f s\n", movie.c_str(), ours.frames, ours.movieSeconds);
    std::printf("VelkBox (libtheora + SSE2 conversion): %8.1f frames/s (CPU time)\n", oursFps);
    std::printf("VelkBox (libtheora + plain formula):   %8.1f frames/s\n", formulaFps);
    std::printf("ffmpeg -threads 1 to bgra:             %8.1f frames/s (CPU time)\n", ffmpegFps);
    std::printf("ratio VelkBox / ffmpeg: %.2f (goal: at least 0.8)\n", oursFps / ffmpegFps);
    if (ours.movieSeconds > 0)
        std::printf("playback at the movie's own rate: %.1f %% of one core (goal: under 33 %%)\n",
                    100.0 * ours.seconds / ours.movieSeconds);
    return 0;
}
