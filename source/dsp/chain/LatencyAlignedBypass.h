#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace velq
{

/** Bypass that never clicks and never shifts in time: the dry input of each chunk is kept,
    delayed by the plug-in's latency so that it lines up with the processed signal, and a
    20 ms linear crossfade moves between processed and dry. Fully bypassed, the output is the
    dry signal bit for bit. Two channels, chunks of at most the prepared length. */
class LatencyAlignedBypass
{
public:
    /** Sizes the dry buffer for chunks of maximumChunkLength and the delay lines for the
        largest latency the plug-in can report (so no memory sits unused), clears them and
        puts the crossfade at "processed" with ramps of rampSeconds at this rate. */
    void prepare(double sampleRate, int maximumChunkLength, int maximumLatencySamples,
                 double rampSeconds);

    /** New crossfade target; a change starts a ramp. True once the bypass is complete
        (target dry, no ramp running), when the chunk needs no processing at all. */
    bool setBypassed(bool bypassed) noexcept;

    /** Ends a running crossfade at its target at once. */
    void settle() noexcept { mix.setCurrentAndTargetValue(mix.getTargetValue()); }

    /** Keeps the chunk's input, delayed by latencySamples (limited to the prepared maximum). */
    void capture(const float* left, const float* right, int numSamples,
                 int latencySamples) noexcept;

    /** What capture() does with a chunk of zeros when the delay lines hold nothing but
        zeros already (the input has been silent for longer than the latency): the dry
        signal is silence and the lines stay as they are. */
    void captureSilence(int numSamples) noexcept;

    /** The dry signal of the last captured chunk, per channel. */
    const float* getDry(int channel) const noexcept { return dry.getReadPointer(channel); }

    /** Crossfades the processed chunk in place towards the captured dry signal. */
    void process(float* left, float* right, int numSamples) noexcept;

    /** Clears the delay lines (their history belongs to a latency that no longer holds);
        the crossfade stays where it is. */
    void reset() noexcept;

private:
    juce::AudioBuffer<float> dry;
    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>, 2>
        delayLines;
    juce::SmoothedValue<float> mix{0.0f}; // 0 processed, 1 dry
    int maxDelaySamples = 0;
};

} // namespace velq
