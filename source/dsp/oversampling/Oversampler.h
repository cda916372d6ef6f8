#pragma once

#include "dsp/oversampling/HalfBandFir.h"

#include <memory>
#include <vector>

namespace velq
{

/** 2x, 4x or 8x oversampling of two channels by a cascade of half-band FIR stages, with a
    whole number of samples of latency: juce::dsp::Oversampling<float> with equiripple
    filters, maximum quality and integer latency, computed the same way sample for sample
    (the same designs, the same sums in the same order, the same fractional delay), so its
    output and latency are exactly that class's. It does the work in far fewer instructions
    and tells when its histories hold only zeros. */
class Oversampler
{
public:
    /** factorOrder 1, 2 or 3 for 2x, 4x or 8x. */
    explicit Oversampler(int factorOrder);

    /** Room for blocks of up to maximumBlockSize host samples; everything cleared. */
    void prepare(int maximumBlockSize);

    void reset() noexcept;

    int getFactor() const noexcept { return 1 << (int)stages.size(); }

    /** Latency in host samples, a whole number (the fractional delay makes it up). */
    float getLatencyInSamples() const noexcept;

    /** Upsamples numSamples of both channels; the result (numSamples * factor per channel)
        stays in the oversampler until processDown. */
    void processUp(const float* const* input, int numSamples) noexcept;

    /** The upsampled channel, to be processed in place between up and down. */
    float* getUpsampled(int channel) noexcept;

    /** Downsamples the processed upsampled block back into numSamples per channel. */
    void processDown(float* const* output, int numSamples) noexcept;

    /** True when no past input can reach the output any more: silence in, silence out. */
    bool isClear() const noexcept;

private:
    /** The first-order Thiran allpass of juce::dsp::DelayLine, which makes the cascade's
        latency a whole number of samples. */
    struct FractionalDelay
    {
        float alpha = 0.0f;
        std::array<float, 2> previousInput{}, previousOutput{};

        void setDelay(float delay) noexcept;
        void process(float* samples, int channel, int numSamples) noexcept;
        void reset() noexcept;
        bool isClear() const noexcept;
    };

    float uncompensatedLatency() const noexcept;

    std::vector<std::unique_ptr<HalfBandFir>> stages;
    std::array<float*, 2> upsampledChannels{};
    FractionalDelay fractionalDelay;
    float fractionalDelaySamples = 0.0f; // 0: the cascade's latency is whole already
};

} // namespace velq
