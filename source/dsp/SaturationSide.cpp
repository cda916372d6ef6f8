/*
 * Processes one side's samples in place through the selected character, with drive, mix, auto gain
 * and output trim ramped per sample. setTargets only moves ramp targets; process advances the
 * ramps and chooses once per call between the active path and a cheap skip. prepare sets the
 * ramps' start values, and designFilters has to run before the models are used.
 */
#include "dsp/SaturationSide.h"

#include "dsp/DriveRange.h"

namespace velq
{

namespace saturationside
{
namespace
{
constexpr int controlInterval = 16;
// Drive gain of the Grit character: 0.4 dB of gain per dB of drive.
constexpr float driveGainPerDb = 0.4f;

template <typename Smoother>
void resetTo(Smoother& smoother, double rate, double rampSeconds, float value) noexcept
{
    smoother.reset(rate, rampSeconds);
    smoother.setCurrentAndTargetValue(value);
}

template <typename Smoother> void retimeSmoother(Smoother& smoother, int rampSteps) noexcept
{
    // Read before reset, which ends a running ramp. A ramp caught at 0.3 on its way to 1 then
    // restarts from 0.3 and takes the full rampSteps to arrive.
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
    // Drive starts settled at 0, so the side counts as inactive until a target is set.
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
    // Both characters are designed whichever is selected, so switching needs no new design.
    cream.designFilters(sampleRate, vintageOn);
    grit.designFilters(sampleRate, vintageOn);
}

void SaturationSide::setTargets(const SaturationSettings& settings) noexcept
{
    using namespace saturationside;
    // For example, 9 dB gives a normalised drive of 0.5 and a drive gain of 3.6 dB, about 1.51.
    normalisedDrive.setTargetValue(settings.driveDb / static_cast<float>(maxDriveDb));
    driveGain.setTargetValue(juce::Decibels::decibelsToGain(driveGainPerDb * settings.driveDb));
    mix.setTargetValue(settings.mixPercent / 100.0f);
    outputGain.setTargetValue(juce::Decibels::decibelsToGain(settings.outputTrimDb));
    autoGainAmount.setTargetValue(settings.autoGain ? 1.0f : 0.0f);
}

bool SaturationSide::isInactive() const noexcept
{
    // Both values have to be 0: a ramp just leaving 0 still has a current value of 0, and one
    // fading out has a target of 0.
    const auto settledAtZero = [](const auto& smoother)
    { return smoother.getCurrentValue() == 0.0f && smoother.getTargetValue() == 0.0f; };
    return settledAtZero(normalisedDrive) || settledAtZero(mix);
}

void SaturationSide::process(float* samples, int numSamples) noexcept
{
    if (isInactive())
        skipInactive(numSamples);
    else if (character == SaturationCharacter::cream)
        processActive(cream, samples, numSamples);
    else
        processActive(grit, samples, numSamples);

    // The trim applies on the inactive path too, which is why skipInactive leaves outputGain
    // alone.
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= outputGain.getNextValue();
}

void SaturationSide::skipInactive(int numSamples) noexcept
{
    grit.clearLabState();
    // The ramps advance by the block length as if it had been processed, so they keep their
    // timing.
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
        // Each ramp is read exactly once per sample to stay in step with the others.
        const float d = normalisedDrive.getNextValue();
        const float gain = driveGain.getNextValue();
        const double wetShare = static_cast<double>(mix.getNextValue());
        const double compensation = static_cast<double>(autoGainAmount.getNextValue());

        // The count restarts with every call, so the first sample always updates the model; 40
        // samples update at 0, 16 and 32.
        if (i % saturationside::controlInterval == 0)
            autoGain = model.updateControl(d);

        const double dry = static_cast<double>(samples[i]);
        // Compensation fades the factor in from 1: an auto gain of 0.5 at half compensation gives
        // 0.75.
        const double wet = model.process(dry, d, gain) * (1.0 + (autoGain - 1.0) * compensation);
        samples[i] = static_cast<float>(dry + (wet - dry) * wetShare);
    }
}

void SaturationSide::reset() noexcept
{
    // Only the models' states are cleared; the ramps carry on.
    cream.reset();
    grit.reset();
}

} // namespace velq
