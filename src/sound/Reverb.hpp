// A Freeverb-style reverb (Jezar's public-domain design): eight parallel
// lowpass-feedback comb filters and four series allpass filters per channel,
// the right channel's delays spread a little from the left's. One unit sits
// on each mixer group.
//
// Parameters, each 0..1: room size (feedback of the combs), damping (how
// fast the high frequencies die), wet and dry levels (dry is a plain gain, so
// wet 0 and dry 1 passes the signal unchanged) and width (stereo spread of
// the wet signal). The delay lines are sized for the rate given at
// construction and allocated then; processing never allocates.
#pragma once

#include <cstddef>
#include <vector>

namespace Velk
{

struct ReverbParameters
{
    float roomSize = 0.5f;
    float damp = 0.5f;
    float wet = 0.33f;
    float dry = 0.66f;
    float width = 1.0f;
};

class Reverb
{
public:
    explicit Reverb(int sampleRate);

    void SetParameters(const ReverbParameters& parameters);
    // Clears the delay lines: the tail of what was played before is gone.
    void Mute();

    // Processes interleaved stereo frames in place.
    void Process(float* frames, int count);

private:
    struct Comb
    {
        std::vector<float> buffer;
        size_t index = 0;
        float store = 0;
    };
    struct Allpass
    {
        std::vector<float> buffer;
        size_t index = 0;
    };

    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;

    Comb combs[2][kCombs];
    Allpass allpasses[2][kAllpasses];
    float feedback = 0;
    float damp1 = 0;
    float damp2 = 0;
    float wet1 = 0;
    float wet2 = 0;
    float dry = 0;
};

} // namespace Velk
