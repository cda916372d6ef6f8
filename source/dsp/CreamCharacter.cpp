/*
 * Turns the normalised drive into the model's dB knob at control rate, then uses it again per
 * sample to fade in the shelf behind the model.
 */
#include "dsp/CreamCharacter.h"

#include "dsp/DriveRange.h"
#include "dsp/VintageShelf.h"

#include <algorithm>

namespace velq
{

void CreamCharacter::designFilters(double sampleRate, bool vintageOn) noexcept
{
    vintage.setCoefficients(vintageShelfSinglePrecision(sampleRate, vintageOn));
    model.prepare(sampleRate);
}

double CreamCharacter::updateControl(float normalisedDrive) noexcept
{
    model.setKnob(maxDriveDb * static_cast<double>(normalisedDrive));
    return cream::autoGainFactor(static_cast<double>(normalisedDrive));
}

double CreamCharacter::process(double x, float normalisedDrive, float) noexcept
{
    const double v = model.process(x);
    const double shelved = static_cast<double>(vintage.process(static_cast<float>(v)));
    // The shelf is fully in from a third of the range: 3 dB gives 3 * 3 / 18 = 0.5, 6 dB and above
    // give 1.
    const double amount = std::min(3.0 * static_cast<double>(normalisedDrive), 1.0);
    return v + (shelved - v) * amount;
}

void CreamCharacter::reset() noexcept
{
    model.reset();
    vintage.reset();
}

} // namespace velq
