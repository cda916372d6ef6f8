#include "dsp/eq/BaxandallEq.h"

#include "dsp/filters/IirFilterSetup.h"

namespace velq
{

namespace baxandalleq
{
namespace
{
constexpr int redesignInterval = 16;
} // namespace
} // namespace baxandalleq

BaxandallEq::BaxandallEq()
{
    makeSecondOrderIdentity(low.filter);
    makeSecondOrderIdentity(high.filter);
}

void BaxandallEq::prepare(double sampleRate, double rampSeconds)
{
    for (auto* shelf : {&low, &high})
    {
        shelf->gainDb.reset(sampleRate, rampSeconds);
        shelf->gainDb.setCurrentAndTargetValue(0.0f);
        shelf->filter.reset();
    }
}

void BaxandallEq::setTargets(float lowGainDb, float highGainDb, double lowTableHz,
                             double highTableHz, double sampleRate) noexcept
{
    rate = sampleRate;
    setTarget(low, lowGainDb, lowTableHz);
    setTarget(high, highGainDb, highTableHz);
}

void BaxandallEq::setTarget(Shelf& shelf, float gainDb, double tableHz) noexcept
{
    shelf.cornerHz = baxandallCornerHz(tableHz, rate);
    if (gainDb != shelf.gainDb.getTargetValue())
        shelf.gainDb.setTargetValue(gainDb);
    if (!shelf.gainDb.isSmoothing())
        design(shelf, gainDb);
}

void BaxandallEq::settle() noexcept
{
    for (auto* shelf : {&low, &high})
    {
        shelf->gainDb.setCurrentAndTargetValue(shelf->gainDb.getTargetValue());
        design(*shelf, shelf->gainDb.getTargetValue());
    }
}

void BaxandallEq::design(Shelf& shelf, float gainDb) noexcept
{
    assignBiquad(shelf.filter, convertCoefficients<float>(designBaxandallShelf(
                                   shelf.type, static_cast<double>(gainDb), shelf.cornerHz, rate)));
    ++designCount;
}

void BaxandallEq::process(float* samples, int numSamples) noexcept
{
    if (!low.gainDb.isSmoothing() && !high.gainDb.isSmoothing())
    {
        // Steady gains: each shelf runs over the whole run in JUCE's block loop.
        juce::dsp::AudioBlock<float> block(&samples, 1, static_cast<size_t>(numSamples));
        juce::dsp::ProcessContextReplacing<float> context(block);
        low.filter.process(context);
        high.filter.process(context);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const bool lowRamping = low.gainDb.isSmoothing();
        const bool highRamping = high.gainDb.isSmoothing();
        const float lowDb = lowRamping ? low.gainDb.getNextValue() : 0.0f;
        const float highDb = highRamping ? high.gainDb.getNextValue() : 0.0f;

        if (i % baxandalleq::redesignInterval == 0)
        {
            if (lowRamping)
                design(low, lowDb);
            if (highRamping)
                design(high, highDb);
        }
        samples[i] = high.filter.processSample(low.filter.processSample(samples[i]));
    }
}

void BaxandallEq::reset() noexcept
{
    low.filter.reset();
    high.filter.reset();
}

} // namespace velq
