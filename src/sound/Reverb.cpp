/*
 * Filters stereo frames in place through a reverb. For each channel, eight damped comb filters in
 * parallel feed four allpass filters in series. The constructor sizes and zeroes every delay line
 * for the rate, SetParameters turns the 0..1 fractions into the gains Process reads, and Mute
 * empties the lines without resizing them.
 */
#include "sound/Reverb.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Delay lengths in samples at 44,100 Hz; the right channel's are longer by
// the stereo spread.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

constexpr float kFixedGain = 0.015f;
constexpr float kScaleWet = 3.0f;
constexpr float kScaleDamp = 0.4f;
constexpr float kScaleRoom = 0.28f;
constexpr float kOffsetRoom = 0.7f;
constexpr float kAllpassFeedback = 0.5f;

size_t ScaledLength(int length, int sampleRate)
{
    // Rounds to the nearest sample at the target rate and never goes below one, so each buffer can
    // be indexed. At 48,000 Hz the first left comb gets 1116 * 48000 / 44100 = 1214.7, so 1215.
    return size_t(std::max(1, int(double(length) * sampleRate / 44100.0 + 0.5)));
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

Reverb::Reverb(int sampleRate)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const int spread = channel * kStereoSpread;
        for (int i = 0; i < kCombs; ++i)
            combs[channel][i].buffer.assign(ScaledLength(kCombTuning[i] + spread, sampleRate),
                                            0.0f);
        for (int i = 0; i < kAllpasses; ++i)
            allpasses[channel][i].buffer.assign(
                ScaledLength(kAllpassTuning[i] + spread, sampleRate), 0.0f);
    }
    // Until this runs every gain is zero, so Process would output silence.
    SetParameters(ReverbParameters());
}

void Reverb::SetParameters(const ReverbParameters& parameters)
{
    // With the default fractions: feedback 0.5 * 0.28 + 0.7 = 0.84, damp1 0.2, damp2 0.8 and wet
    // 0.33 * 3 = 0.99.
    feedback = Clamp01(parameters.roomSize) * kScaleRoom + kOffsetRoom;
    damp1 = Clamp01(parameters.damp) * kScaleDamp;
    damp2 = 1.0f - damp1;
    const float wet = Clamp01(parameters.wet) * kScaleWet;
    const float width = Clamp01(parameters.width);
    // Width 1 keeps each side's wet signal on its own side (wet2 is 0). Width 0 gives each side
    // half the wet gain from both sides, a mono wet signal.
    wet1 = wet * (width / 2 + 0.5f);
    wet2 = wet * ((1 - width) / 2);
    dry = Clamp01(parameters.dry);
}

void Reverb::Mute()
{
    for (auto& channel : combs)
        for (Comb& comb : channel)
        {
            std::fill(comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.store = 0;
        }
    for (auto& channel : allpasses)
        for (Allpass& allpass : channel)
            std::fill(allpass.buffer.begin(), allpass.buffer.end(), 0.0f);
}

void Reverb::Process(float* frames, int count)
{
    for (int n = 0; n < count; ++n)
    {
        float* frame = frames + 2 * n;
        // Both channels' banks take the same scaled mono sum; only their spread delay lengths make
        // the two wet sides differ.
        const float input = (frame[0] + frame[1]) * kFixedGain;
        float out[2];
        for (int channel = 0; channel < 2; ++channel)
        {
            float sum = 0;
            for (Comb& comb : combs[channel])
            {
                float& slot = comb.buffer[comb.index];
                const float output = slot;
                comb.store = output * damp2 + comb.store * damp1;
                slot = input + comb.store * feedback;
                if (++comb.index == comb.buffer.size())
                    comb.index = 0;
                sum += output;
            }
            for (Allpass& allpass : allpasses[channel])
            {
                float& slot = allpass.buffer[allpass.index];
                const float delayed = slot;
                slot = sum + delayed * kAllpassFeedback;
                sum = delayed - sum;
                if (++allpass.index == allpass.buffer.size())
                    allpass.index = 0;
            }
            out[channel] = sum;
        }
        // The dry input is saved before the frame is overwritten. Each side gets its own wet
        // output at wet1 and the other side's at wet2.
        const float left = frame[0];
        const float right = frame[1];
        frame[0] = out[0] * wet1 + out[1] * wet2 + left * dry;
        frame[1] = out[1] * wet1 + out[0] * wet2 + right * dry;
    }
}

} // namespace Velk
