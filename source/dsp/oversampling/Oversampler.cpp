/*
 * Chains half-band stages so that two channels run at 2, 4 or 8 times the host rate between
 * processUp() and processDown(). On the way up each stage reads the buffer of the one before it;
 * on the way down the stages run in reverse and write into those same buffers. The constructor
 * works out the cascade's latency and the fractional delay that rounds it up to whole host
 * samples, and that delay is applied last, at the host rate. prepare() must come before
 * processing.
 */
#include "dsp/oversampling/Oversampler.h"

#include <cmath>

namespace velq
{

namespace oversampler
{
namespace
{
// The designs of juce::dsp::Oversampling at maximum quality: the first stage (at the host
// rate) has the narrowest transition band, later stages need less stop-band rejection.
constexpr float transitionUp = 0.10f;
constexpr float transitionDown = 0.12f;
constexpr float firstStageTransitionScale = 0.5f;
constexpr float stopbandDbUp = -90.0f;
constexpr float stopbandDbDown = -75.0f;
constexpr float stopbandDbPerStage = 10.0f;

// The Thiran allpass is kept between 0.618 and 1.618 samples, where its phase is flattest.
constexpr float smallestFractionalDelay = 0.618f;
} // namespace
} // namespace oversampler

Oversampler::Oversampler(int factorOrder)
{
    using namespace oversampler;
    jassert(factorOrder >= 1 && factorOrder <= 3);
    for (int n = 0; n < factorOrder; ++n)
    {
        // Stage 0 gets transitions of 0.05 and 0.06 at -90 and -75 dB, stage 1 gets 0.10 and 0.12
        // at -80 and -65 dB.
        const float scale = n == 0 ? firstStageTransitionScale : 1.0f;
        stages.push_back(std::make_unique<HalfBandFir>(
            transitionUp * scale, stopbandDbUp + stopbandDbPerStage * (float)n,
            transitionDown * scale, stopbandDbDown + stopbandDbPerStage * (float)n));
    }

    const float latency = uncompensatedLatency();
    // A latency of 22.25 needs 0.75 and ends at 23. One of 22.5 would need 0.5, which is too
    // small, so it gets 1.5 and ends at 24.
    float delay = 1.0f - (latency - std::floor(latency));
    // A whole latency comes out as 1 here and needs no delay. The exact comparison works because
    // stage latencies are divided by powers of two, which leaves fractions a float holds exactly.
    if (delay == 1.0f)
        delay = 0.0f;
    else if (delay < smallestFractionalDelay)
        delay += 1.0f;
    fractionalDelaySamples = delay;
    fractionalDelay.setDelay(delay);
}

void Oversampler::prepare(int maximumBlockSize)
{
    int block = std::max(1, maximumBlockSize);
    for (auto& stage : stages)
    {
        // A stage's input is the doubled output of the one before: 512 host samples mean 512, 1024
        // and 2048.
        stage->prepare(block);
        block *= 2;
    }
    reset();
}

void Oversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
    fractionalDelay.reset();
}

float Oversampler::uncompensatedLatency() const noexcept
{
    float latency = 0.0f;
    float order = 1.0f;
    for (const auto& stage : stages)
    {
        // Converts to host samples: latencies of 40 and 10 at the stages' own rates add up to 40 /
        // 2 + 10 / 4 = 22.5.
        order *= 2.0f;
        latency += stage->getLatencyInSamples() / order;
    }
    return latency;
}

float Oversampler::getLatencyInSamples() const noexcept
{
    return uncompensatedLatency() + fractionalDelaySamples;
}

void Oversampler::processUp(const float* const* input, int numSamples) noexcept
{
    const float* const* from = input;
    int length = numSamples;
    for (auto& stage : stages)
    {
        stage->processUp(from, length);
        length *= 2;
        // from points into this member, so it may change only after the stage has finished reading
        // its input.
        upsampledChannels = {stage->getBuffer(0), stage->getBuffer(1)};
        from = upsampledChannels.data();
    }
}

float* Oversampler::getUpsampled(int channel) noexcept
{
    return stages.back()->getBuffer(channel);
}

void Oversampler::processDown(float* const* output, int numSamples) noexcept
{
    // Counts a stage's output samples: at 8x with 64 host samples the last stage writes 256, the
    // middle one 128 and the first 64.
    int length = numSamples << (stages.size() - 1);
    for (auto n = stages.size() - 1; n > 0; --n)
    {
        float* lower[] = {stages[n - 1]->getBuffer(0), stages[n - 1]->getBuffer(1)};
        stages[n]->processDown(lower, length);
        length /= 2;
    }
    stages.front()->processDown(output, numSamples);

    if (fractionalDelaySamples > 0.0f)
        for (int ch = 0; ch < 2; ++ch)
            fractionalDelay.process(output[ch], ch, numSamples);
}

bool Oversampler::isClear() const noexcept
{
    for (const auto& stage : stages)
        if (!stage->isClear())
            return false;
    return fractionalDelay.isClear();
}

void Oversampler::FractionalDelay::setDelay(float delay) noexcept
{
    // A delay of 1.5 gives alpha = -0.5 / 2.5 = -0.2. A delay of 0 would give 1, an allpass whose
    // feedback does not decay, but processDown() skips the filter then.
    alpha = (1.0f - delay) / (1.0f + delay);
}

void Oversampler::FractionalDelay::process(float* samples, int channel, int numSamples) noexcept
{
    // y[n] = x[n - 1] + alpha * (x[n] - y[n - 1]), in juce::dsp::DelayLine's order of operations.
    float before = previousInput[(size_t)channel];
    float last = previousOutput[(size_t)channel];
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        last = before + alpha * (x - last);
        before = x;
        samples[i] = last;
    }
    previousInput[(size_t)channel] = before;
    previousOutput[(size_t)channel] = last;
}

void Oversampler::FractionalDelay::reset() noexcept
{
    previousInput = {};
    previousOutput = {};
}

bool Oversampler::FractionalDelay::isClear() const noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        if (previousInput[(size_t)ch] != 0.0f || previousOutput[(size_t)ch] != 0.0f)
            return false;
    return true;
}

} // namespace velq
