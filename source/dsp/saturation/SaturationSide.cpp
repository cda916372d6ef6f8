/*
 * Sends one channel through one of two saturation models, cream or grit, and blends the result
 * with the dry input. Five smoothers carry the controls: prepare() gives them start values,
 * setTargets() starts ramps, and process() or processPair() uses them up sample by sample.
 * processPair() runs two sides together in the lanes of a Double2 when both are active with the
 * same character, and otherwise handles them one by one. A side whose drive or mix rests at 0
 * bypasses the models, yet its ramps still advance and its output gain still applies.
 */
#include "dsp/saturation/SaturationSide.h"

#include "dsp/saturation/DriveRange.h"

namespace velq
{

namespace saturationside
{
namespace
{
// Drive gain of the Grit character: 0.4 dB of gain per dB of drive.
constexpr float driveGainPerDb = 0.4f;

template <typename Smoother>
void resetTo(Smoother& smoother, double rate, double rampSeconds, float value) noexcept
{
    // The value has to be set after reset(), which fixes the ramp length; it then replaces current
    // and target alike, so no ramp is left pending.
    smoother.reset(rate, rampSeconds);
    smoother.setCurrentAndTargetValue(value);
}

/** The next values of a smoother, or its current value throughout when it must not move. */
template <typename Smoother>
void fillRamp(Smoother& smoother, float* values, int numSamples, bool advance) noexcept
{
    if (!advance || !smoother.isSmoothing())
        std::fill(values, values + numSamples, smoother.getCurrentValue());
    else
        for (int i = 0; i < numSamples; ++i)
            values[i] = smoother.getNextValue();
}

template <typename Smoother> void settleSmoother(Smoother& smoother) noexcept
{
    smoother.setCurrentAndTargetValue(smoother.getTargetValue());
}

template <typename Smoother> void retimeSmoother(Smoother& smoother, int rampSteps) noexcept
{
    // reset() makes the smoother jump to its target, so the state is saved first and put back
    // afterwards. A ramp under way starts again from its present value and takes the full
    // rampSteps to the old target.
    const float current = smoother.getCurrentValue();
    const float target = smoother.getTargetValue();
    const bool pending = smoother.isSmoothing();
    smoother.reset(rampSteps);
    smoother.setCurrentAndTargetValue(current);
    if (pending)
        smoother.setTargetValue(target);
}
} // namespace
} // namespace saturationside

void SaturationSide::prepare(double hostSampleRate, double rampSeconds, bool autoGainOn) noexcept
{
    using namespace saturationside;
    // With a drive of 0 the side counts as inactive until setTargets() asks for more. Auto gain
    // starts at its final value, so it does not fade in.
    resetTo(normalisedDrive, hostSampleRate, rampSeconds, 0.0f);
    resetTo(driveGain, hostSampleRate, rampSeconds, 1.0f);
    resetTo(mix, hostSampleRate, rampSeconds, 1.0f);
    resetTo(outputGain, hostSampleRate, rampSeconds, 1.0f);
    resetTo(autoGainAmount, hostSampleRate, rampSeconds, autoGainOn ? 1.0f : 0.0f);
}

void SaturationSide::retime(int rampSteps) noexcept
{
    using namespace saturationside;
    retimeSmoother(normalisedDrive, rampSteps);
    retimeSmoother(driveGain, rampSteps);
    retimeSmoother(mix, rampSteps);
    retimeSmoother(outputGain, rampSteps);
    retimeSmoother(autoGainAmount, rampSteps);
}

void SaturationSide::designFilters(double sampleRate, bool vintageOn) noexcept
{
    cream.designFilters(sampleRate, vintageOn);
    grit.designFilters(sampleRate, vintageOn);
}

void SaturationSide::setTargets(const SaturationSettings& settings) noexcept
{
    using namespace saturationside;
    // A drive of 9 dB becomes 0.5 here and, at 0.4 dB per dB, a drive gain of 3.6 dB or about
    // 1.51.
    normalisedDrive.setTargetValue(settings.driveDb / static_cast<float>(maxDriveDb));
    driveGain.setTargetValue(juce::Decibels::decibelsToGain(driveGainPerDb * settings.driveDb));
    mix.setTargetValue(settings.mixPercent / 100.0f);
    outputGain.setTargetValue(juce::Decibels::decibelsToGain(settings.outputTrimDb));
    autoGainAmount.setTargetValue(settings.autoGain ? 1.0f : 0.0f);
}

void SaturationSide::settle() noexcept
{
    using namespace saturationside;
    settleSmoother(normalisedDrive);
    settleSmoother(driveGain);
    settleSmoother(mix);
    settleSmoother(outputGain);
    settleSmoother(autoGainAmount);
}

bool SaturationSide::isInactive() const noexcept
{
    // Both values must be 0: a ramp that starts at 0 has a target above it, and one that falls to
    // 0 still has a current value to play out.
    const auto settledAtZero = [](const auto& smoother)
    { return smoother.getCurrentValue() == 0.0f && smoother.getTargetValue() == 0.0f; };
    return settledAtZero(normalisedDrive) || settledAtZero(mix);
}

bool SaturationSide::isAtRest() const noexcept
{
    for (const bool ramping :
         {normalisedDrive.isSmoothing(), driveGain.isSmoothing(), mix.isSmoothing(),
          outputGain.isSmoothing(), autoGainAmount.isSmoothing()})
        if (ramping)
            return false;
    // skipInactive() clears just this state and leaves the rest of the models frozen. Testing the
    // rest too could keep an inactive side from ever counting as at rest.
    if (isInactive())
        return grit.largestLabState() == 0.0;
    return cream.largestState() == 0.0 && grit.largestState() == 0.0;
}

void SaturationSide::clearDecayedTail() noexcept
{
    // Both models must have decayed, whichever is selected, because reset() clears the two
    // together.
    if (!isInactive() && std::max(cream.largestState(), grit.largestState()) < decayedTailLevel)
        reset();
}

void SaturationSide::process(float* samples, int numSamples) noexcept
{
    if (isInactive())
        skipInactive(numSamples);
    else if (character == SaturationCharacter::cream)
        processActive(cream, samples, numSamples);
    else
        processActive(grit, samples, numSamples);
    applyOutputGain(samples, numSamples);
}

void SaturationSide::processPair(SaturationSide& side0, SaturationSide& side1, float* channel0,
                                 float* channel1, int numSamples) noexcept
{
    const std::array<SaturationSide*, 2> sides{&side0, &side1};
    const std::array<float*, 2> channels{channel0, channel1};
    // Decided once for the whole block. A ramp may reach 0 during processing, and asking again
    // afterwards could send a side that has already used its ramps through skipInactive() as well.
    const LaneSelection active{!side0.isInactive(), !side1.isInactive()};

    if (active[0] && active[1] && side0.character == side1.character)
    {
        if (side0.character == SaturationCharacter::cream)
            processPairWith(&SaturationSide::cream, sides, channels, active, numSamples);
        else
            processPairWith(&SaturationSide::grit, sides, channels, active, numSamples);
    }
    else
        for (std::size_t lane = 0; lane < 2; ++lane)
        {
            auto& side = *sides[lane];
            if (!active[lane])
                continue;
            if (side.character == SaturationCharacter::cream)
                side.processAlone(side.cream, channels[lane], numSamples);
            else
                side.processAlone(side.grit, channels[lane], numSamples);
        }

    for (std::size_t lane = 0; lane < 2; ++lane)
    {
        // Has to stay ahead of the next block's isInactive() test: an inactive side's ramps move
        // by the full block, just as an active side's do.
        if (!active[lane])
            sides[lane]->skipInactive(numSamples);
        sides[lane]->applyOutputGain(channels[lane], numSamples);
    }
}

template <typename Character>
void SaturationSide::processPairWith(Character SaturationSide::*character,
                                     std::array<SaturationSide*, 2> sides,
                                     std::array<float*, 2> channels, LaneSelection selected,
                                     int numSamples) noexcept
{
    typename Character::Pair pair(sides[0]->*character, sides[1]->*character, selected);
    std::array<Ramps, 2> ramps;
    Double2 samples[controlInterval], dry[controlInterval], drive[controlInterval],
        driveGain[controlInterval];
    for (int start = 0; start < numSamples; start += controlInterval)
    {
        // The ramps hold one control interval at most, so a block of 40 samples runs as 16, 16 and
        // 8.
        const int length = std::min(controlInterval, numSamples - start);
        std::array<double, 2> autoGain{1.0, 1.0};
        for (std::size_t lane = 0; lane < 2; ++lane)
        {
            // Called for both lanes, because pack() reads both. A lane that is not selected gets
            // its present values repeated and its smoothers stay where they are.
            sides[lane]->nextRamps(ramps[lane], length, selected[lane]);
            if (selected[lane])
                autoGain[lane] = (sides[lane]->*character).updateControl(ramps[lane].drive[0]);
        }
        // Comes after the loop over the lanes, so that both models have had their control update
        // before the pair refreshes.
        pair.refreshControl();

        const auto pack = [&](float(Ramps::*values)[controlInterval], int i)
        { return Double2::of((ramps[0].*values)[i], (ramps[1].*values)[i]); };
        for (int i = 0; i < length; ++i)
        {
            // The dry input is kept apart because pair.process() works in place and the blend
            // below needs both signals.
            dry[i] = Double2::of(channels[0][start + i], channels[1][start + i]);
            samples[i] = dry[i];
            drive[i] = pack(&Ramps::drive, i);
            driveGain[i] = pack(&Ramps::driveGain, i);
        }
        pair.process(samples, drive, driveGain, length);

        // Written as an offset from 1 so that the auto gain ramp can scale it: a model gain of 0.5
        // at a ramp value of 0.5 gives 1 - 0.5 * 0.5 = 0.75.
        const Double2 gainOffset = Double2::of(autoGain[0], autoGain[1]) - Double2(1.0);
        for (int i = 0; i < length; ++i)
        {
            const Double2 wet =
                samples[i] * (Double2(1.0) + gainOffset * pack(&Ramps::autoGain, i));
            // A mix of 0 returns the dry sample: with dry 1.0, wet 0.6 and a mix of 0.25 the
            // output is 0.9.
            const Double2 out = dry[i] + (wet - dry[i]) * pack(&Ramps::mix, i);
            for (std::size_t lane = 0; lane < 2; ++lane)
                if (selected[lane])
                    channels[lane][start + i] = static_cast<float>(out.lane((int)lane));
        }
    }
}

template <typename Character>
void SaturationSide::processAlone(Character& model, float* samples, int numSamples) noexcept
{
    // The arithmetic of one lane of processPairWith, on plain doubles.
    Ramps ramps;
    double x[controlInterval], dry[controlInterval], drive[controlInterval], gain[controlInterval];
    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int length = std::min(controlInterval, numSamples - start);
        nextRamps(ramps, length, true);
        // The control value follows the drive at the first sample of the interval and holds for
        // its whole length, while drive and gain go to the model per sample.
        const double gainOffset = model.updateControl(ramps.drive[0]) - 1.0;
        for (int i = 0; i < length; ++i)
        {
            dry[i] = static_cast<double>(samples[start + i]);
            x[i] = dry[i];
            drive[i] = static_cast<double>(ramps.drive[i]);
            gain[i] = static_cast<double>(ramps.driveGain[i]);
        }
        model.processFast(x, drive, gain, length);
        for (int i = 0; i < length; ++i)
        {
            const double wet = x[i] * (1.0 + gainOffset * static_cast<double>(ramps.autoGain[i]));
            samples[start + i] =
                static_cast<float>(dry[i] + (wet - dry[i]) * static_cast<double>(ramps.mix[i]));
        }
    }
}

void SaturationSide::nextRamps(Ramps& ramps, int numSamples, bool advance) noexcept
{
    using saturationside::fillRamp;
    // outputGain is left out on purpose: applyOutputGain() advances it, and filling it here too
    // would run its ramp twice as fast.
    fillRamp(normalisedDrive, ramps.drive, numSamples, advance);
    fillRamp(driveGain, ramps.driveGain, numSamples, advance);
    fillRamp(mix, ramps.mix, numSamples, advance);
    fillRamp(autoGainAmount, ramps.autoGain, numSamples, advance);
}

void SaturationSide::applyOutputGain(float* samples, int numSamples) noexcept
{
    // The constant gain gets its own loop without a smoother call per sample. If a ramp ends
    // inside the block, getNextValue() goes on returning the target, so the loop below needs no
    // switch.
    if (!outputGain.isSmoothing())
    {
        const float gain = outputGain.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gain;
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= outputGain.getNextValue();
}

void SaturationSide::skipInactive(int numSamples) noexcept
{
    // Cleared so that nothing stale sounds when the side becomes active again, and so that
    // isAtRest() can hold for an inactive side.
    grit.clearLabState();
    // Moves the ramps on as if the samples had been processed; otherwise a pending change would
    // start late once the side is active.
    normalisedDrive.skip(numSamples);
    driveGain.skip(numSamples);
    mix.skip(numSamples);
    autoGainAmount.skip(numSamples);
}

template <typename Character>
void SaturationSide::processActive(Character& model, float* samples, int numSamples) noexcept
{
    double autoGain = 1.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float d = normalisedDrive.getNextValue();
        const float gain = driveGain.getNextValue();
        const double wetShare = static_cast<double>(mix.getNextValue());
        const double compensation = static_cast<double>(autoGainAmount.getNextValue());

        // Counted from the start of the block, so the first sample sets autoGain before it is
        // used; a block of 40 samples updates at 0, 16 and 32.
        if (i % controlInterval == 0)
            autoGain = model.updateControl(d);

        const double dry = static_cast<double>(samples[i]);
        const double wet = model.process(dry, d, gain) * (1.0 + (autoGain - 1.0) * compensation);
        samples[i] = static_cast<float>(dry + (wet - dry) * wetShare);
    }
}

void SaturationSide::reset() noexcept
{
    // Clears the models' state alone. The smoothers keep their values and ramps, so
    // clearDecayedTail() can call this without a jump in the controls.
    cream.reset();
    grit.reset();
}

} // namespace velq
