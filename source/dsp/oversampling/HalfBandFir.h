#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace velq
{

/** One 2x stage of the oversampler on two channels: a linear-phase half-band FIR (the
    equiripple design of juce::dsp::FilterDesign) to double the rate on the way up, and a
    second one to halve it on the way down.

    Each output sample is the same sum, term for term in the same order, as in
    juce::dsp::Oversampling's equiripple stage, so the output is bit for bit what that stage
    gives. The arithmetic differs only in its organisation: the history is kept in one
    contiguous line per channel (moved once per stretch of samples, not shifted once per
    sample), and four neighbouring outputs are summed together in the four lanes of a
    register. */
class HalfBandFir
{
public:
    /** Designs both filters: transition width (normalised) and stop-band level in dB. */
    HalfBandFir(float transitionUp, float stopbandDbUp, float transitionDown, float stopbandDbDown);

    /** Room for blocks of up to maximumInputSamples on the way up; histories cleared. */
    void prepare(int maximumInputSamples);

    /** Clears every history (and the upsampled buffer). */
    void reset() noexcept;

    /** Doubles the rate of numSamples per channel into the stage's own buffer. */
    void processUp(const float* const* input, int numSamples) noexcept;

    /** Halves the rate of the first 2 * numSamples of the stage's buffer into output. */
    void processDown(float* const* output, int numSamples) noexcept;

    /** The stage's upsampled buffer of one channel (2 * the prepared maximum). */
    float* getBuffer(int channel) noexcept { return buffer.getWritePointer(channel); }

    /** Latency of up and down together, in samples at the stage's higher rate. */
    float getLatencyInSamples() const noexcept;

    /** True when every history holds only zeros: silence in gives silence out. */
    bool isClear() const noexcept;

private:
    /** A symmetric half-band filter as pairs of history offsets and their coefficient. */
    struct Taps
    {
        explicit Taps(const juce::dsp::FIR::Coefficients<float>& coefficients);

        std::vector<int> newerOffset, olderOffset; // history positions back from "now"
        std::vector<float> weights;
        float centre = 0.0f;
        int order = 0;
        int historyLength = 0; // samples of history the sums reach back
    };

    /** A line of past samples followed by the stretch being processed. */
    struct History
    {
        std::vector<float> samples;
        int length = 0;

        float* now() noexcept { return samples.data() + length; }
        void keepLast(int processed) noexcept;
        bool isClear() const noexcept;
    };

    /** out[i] = sum over the taps of (now[i - newer] + now[i - older]) * weight, the terms
        added in tap order to 0. */
    static void convolve(const Taps& taps, const float* now, float* out, int numSamples) noexcept;

    Taps up, down;
    int upOddOffset = 0;  // the centre tap's reach back on the way up
    int downOddDelay = 0; // the centre tap's delay of the odd-phase samples on the way down
    // Blocks go through the filters in stretches of this many samples, so that the lines
    // stay short whatever the block size.
    static constexpr int stretch = 128;

    std::array<History, 2> upHistory, downEven, downOdd;
    juce::AudioBuffer<float> buffer;
    int maximumInput = 0;
};

} // namespace velq
