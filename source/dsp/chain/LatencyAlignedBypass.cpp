/*
 * Blends a chunk with a stored, delayed copy of its own input. capture() must see the input before
 * in-place processing overwrites it, and process() then reads that copy from dry for the same
 * chunk. setBypassed() steers the shared mix ramp, which process() advances by one step per
 * sample. prepare() has to run first, since it sizes both the dry buffer and the delay lines.
 */
#include "dsp/chain/LatencyAlignedBypass.h"

namespace velq
{

void LatencyAlignedBypass::prepare(double sampleRate, int maximumChunkLength,
                                   int maximumLatencySamples, double rampSeconds)
{
    dry.setSize(2, maximumChunkLength);
    maxDelaySamples = juce::jmax(0, maximumLatencySamples);
    for (auto& delay : delayLines)
    {
        delay.prepare({sampleRate, (juce::uint32)maximumChunkLength, 1});
        delay.setMaximumDelayInSamples(maxDelaySamples); // clears the line
    }
    mix.reset(sampleRate, rampSeconds);
    mix.setCurrentAndTargetValue(0.0f);
}

bool LatencyAlignedBypass::setBypassed(bool bypassed) noexcept
{
    const auto target = bypassed ? 1.0f : 0.0f;
    // Repeating the same flag for each chunk leaves a running ramp undisturbed.
    if (target != mix.getTargetValue())
        mix.setTargetValue(target);
    return bypassed && !mix.isSmoothing() && mix.getCurrentValue() >= 1.0f;
}

void LatencyAlignedBypass::capture(const float* left, const float* right, int numSamples,
                                   int latencySamples) noexcept
{
    const auto latency = juce::jmin(latencySamples, maxDelaySamples);
    const float* inputs[] = {left, right};
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = dry.getWritePointer(ch);
        juce::FloatVectorOperations::copy(samples, inputs[ch], numSamples);
        // With no latency the plain copy is already aligned, and the delay line is not fed.
        if (latency <= 0)
            continue;
        auto& delay = delayLines[(size_t)ch];
        delay.setDelay((float)latency);
        for (int i = 0; i < numSamples; ++i)
        {
            // Pushing before popping makes a latency of 3 return the sample pushed three calls
            // earlier.
            delay.pushSample(0, samples[i]);
            samples[i] = delay.popSample(0);
        }
    }
}

void LatencyAlignedBypass::captureSilence(int numSamples) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::clear(dry.getWritePointer(ch), numSamples);
}

void LatencyAlignedBypass::process(float* left, float* right, int numSamples) noexcept
{
    // Only a settled processed state may skip the loop; a settled dry state still has to write dry
    // to the outputs.
    if (mix.getTargetValue() < 1.0f && !mix.isSmoothing() && mix.getCurrentValue() <= 0.0f)
        return;

    const auto* dryLeft = dry.getReadPointer(0);
    const auto* dryRight = dry.getReadPointer(1);
    // Weighted sum rather than p + (d - p) * mix: at mix 1 it yields the dry sample
    // exactly, so a bypass is bit-identical from the end of its ramp on.
    for (int i = 0; i < numSamples; ++i)
    {
        // One mix step serves both channels, so they fade together.
        const auto amount = mix.getNextValue();
        left[i] = left[i] * (1.0f - amount) + dryLeft[i] * amount;
        right[i] = right[i] * (1.0f - amount) + dryRight[i] * amount;
    }
}

void LatencyAlignedBypass::reset() noexcept
{
    for (auto& delay : delayLines)
        delay.reset();
}

} // namespace velq
