#include "dsp/chain/ReconfigurationFade.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace velq
{

namespace reconfigurationfade
{
namespace
{
/** Float steps do not add up to exactly 0 or 1: snap the last half step so the fade
    reaches silence exactly where the chunk was cut. */
float snap(float gain, float step) noexcept
{
    if (gain < 0.5f * step)
        return 0.0f;
    if (gain > 1.0f - 0.5f * step)
        return 1.0f;
    return gain;
}
} // namespace
} // namespace reconfigurationfade

void ReconfigurationFade::prepare(double sampleRate, double rampSeconds) noexcept
{
    step = (float)(1.0 / juce::jmax(1.0, rampSeconds * sampleRate));
    reset();
}

void ReconfigurationFade::reset() noexcept
{
    state = State::steady;
    gain = 1.0f;
}

ReconfigurationFade::Step ReconfigurationFade::advance(bool changeWanted, int chunkLength) noexcept
{
    if (state == State::steady && changeWanted)
        state = State::fadingOut;

    if (state == State::fadingIn && gain >= 1.0f)
        state = changeWanted ? State::fadingOut : State::steady;

    if (state != State::fadingOut)
        return {chunkLength, false};

    if (gain > 0.0f)
    {
        // End the chunk exactly where the fade reaches silence (the last half step snaps).
        const auto samplesToSilence = (int)std::ceil(gain / step - 0.5f);
        return {juce::jmin(chunkLength, juce::jmax(1, samplesToSilence)), false};
    }
    state = State::fadingIn;
    return {chunkLength, true};
}

void ReconfigurationFade::process(float* left, float* right, int numSamples) noexcept
{
    if (state == State::steady && gain >= 1.0f)
        return;

    const auto delta = state == State::fadingOut ? -step : step;
    for (int i = 0; i < numSamples; ++i)
    {
        gain = reconfigurationfade::snap(gain + delta, step);
        const auto curve = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * gain);
        left[i] *= curve;
        right[i] *= curve;
    }
}

} // namespace velq
