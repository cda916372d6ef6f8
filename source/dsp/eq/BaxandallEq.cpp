/*
 * Runs one channel through two shelves in series, each with its own gain glide and filter state.
 * setTargets() stores the rate and corners, then either starts a glide or designs at once.
 * process() takes a plain filtering path when both gains are steady, and otherwise one that feeds
 * the gliding gains into design(). Each design is recorded in its shelf, so unchanged targets cost
 * nothing.
 */
#include "dsp/eq/BaxandallEq.h"

namespace velq
{

namespace baxandalleq
{
namespace
{
constexpr int redesignInterval = 16;

// juce::dsp::IIR::Filter clears states this small after each block it processes.
constexpr float snapToZeroLimit = 1.0e-8f;

float snapToZero(float state) noexcept
{
    // The limits themselves also become 0, as does NaN, for which both comparisons are false.
    return (state < -snapToZeroLimit || state > snapToZeroLimit) ? state : 0.0f;
}

void snapStatesToZero(TdfBiquad<float>& filter) noexcept
{
    filter.setState(snapToZero(filter.state1()), snapToZero(filter.state2()));
}
} // namespace
} // namespace baxandalleq

BaxandallEq::BaxandallEq()
{
    for (auto* shelf : {&low, &high})
        shelf->filter.setCoefficients({1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
}

void BaxandallEq::prepare(double sampleRate, double rampSeconds)
{
    for (auto* shelf : {&low, &high})
    {
        shelf->gainDb.reset(sampleRate, rampSeconds);
        // Coefficients and their design record survive, so a later setTargets() still compares
        // against what the filter really holds.
        shelf->gainDb.setCurrentAndTargetValue(0.0f);
        shelf->filter.reset();
    }
}

void BaxandallEq::setTargets(float lowGainDb, float highGainDb, double lowTableHz,
                             double highTableHz, double sampleRate) noexcept
{
    // Stored first, because setTarget() limits the corner and designs with it.
    rate = sampleRate;
    setTarget(low, lowGainDb, lowTableHz);
    setTarget(high, highGainDb, highTableHz);
}

void BaxandallEq::setTarget(Shelf& shelf, float gainDb, double tableHz) noexcept
{
    shelf.cornerHz = baxandallCornerHz(tableHz, rate);
    if (gainDb != shelf.gainDb.getTargetValue())
        shelf.gainDb.setTargetValue(gainDb);
    // The same gain at the same corner and rate gives the same coefficients: no redesign.
    const bool designed = gainDb == shelf.designedGainDb &&
                          shelf.cornerHz == shelf.designedCornerHz && rate == shelf.designedRate;
    // A glide can end between two redesign points, leaving coefficients short of the target gain.
    // The next setTargets() call finds the mismatch here and designs for the exact target.
    if (!shelf.gainDb.isSmoothing() && !designed)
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
    shelf.filter.setCoefficients(convertCoefficients<float>(
        designBaxandallShelf(shelf.type, static_cast<double>(gainDb), shelf.cornerHz, rate)));
    shelf.designedGainDb = gainDb;
    shelf.designedCornerHz = shelf.cornerHz;
    shelf.designedRate = rate;
    ++designCount;
}

void BaxandallEq::process(float* samples, int numSamples) noexcept
{
    if (!low.gainDb.isSmoothing() && !high.gainDb.isSmoothing())
        processSteady(samples, numSamples);
    else
        processRamping(samples, numSamples);
}

void BaxandallEq::processSteady(float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = high.filter.process(low.filter.process(samples[i]));
    // Exact zeros let isAtRest() turn true after the input falls silent, instead of waiting for a
    // long decay.
    baxandalleq::snapStatesToZero(low.filter);
    baxandalleq::snapStatesToZero(high.filter);
}

void BaxandallEq::processRamping(float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Read before getNextValue(), whose last step ends the smoothing; a redesign due on that
        // sample would otherwise be missed.
        const bool lowRamping = low.gainDb.isSmoothing();
        const bool highRamping = high.gainDb.isSmoothing();
        const float lowDb = lowRamping ? low.gainDb.getNextValue() : 0.0f;
        const float highDb = highRamping ? high.gainDb.getNextValue() : 0.0f;

        // The count restarts with each call, so 40 samples redesign at 0, 16 and 32, and a short
        // chunk still gets one design.
        if (i % baxandalleq::redesignInterval == 0)
        {
            if (lowRamping)
                design(low, lowDb);
            if (highRamping)
                design(high, highDb);
        }
        samples[i] = high.filter.process(low.filter.process(samples[i]));
    }
}

void BaxandallEq::reset() noexcept
{
    low.filter.reset();
    high.filter.reset();
}

bool BaxandallEq::isAtRest() const noexcept
{
    for (const auto* shelf : {&low, &high})
        if (shelf->gainDb.isSmoothing() || shelf->filter.state1() != 0.0f ||
            shelf->filter.state2() != 0.0f)
            return false;
    return true;
}

} // namespace velq
