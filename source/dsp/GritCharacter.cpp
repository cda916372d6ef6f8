/*
 * Sums two models fed the same input, with the drive-dependent lab settings held in control:
 * process reads what the last updateControl stored, so an update has to come before the samples it
 * applies to.
 */
#include "dsp/GritCharacter.h"

#include "dsp/VintageShelf.h"

namespace velq
{

namespace gritcharacter
{
namespace
{
constexpr double legacyShare = 0.75;
constexpr double labShare = 0.25;
} // namespace
} // namespace gritcharacter

void GritCharacter::designFilters(double sampleRate, bool vintageOn) noexcept
{
    // One set of coefficients serves both paths, but each shelf keeps its own state.
    const auto shelf = vintageShelf(sampleRate, vintageOn);
    legacy.setVintageShelf(shelf);
    labVintage.setCoefficients(shelf);
    lab.prepare(sampleRate);
    legacy.configure(sampleRate);
}

double GritCharacter::updateControl(float normalisedDrive) noexcept
{
    control = GritControl::forDrive(normalisedDrive);
    lab.setControl(control.labInputGain, control.labBlend);
    return control.autoGain;
}

double GritCharacter::process(double x, float normalisedDrive, float driveGain) noexcept
{
    const double labOut = lab.process(x);
    // The shelf runs even when labToneBlend is 0, so its state keeps following the signal.
    const double labToned = labOut + (labVintage.process(labOut) - labOut) * control.labToneBlend;
    const double legacyOut =
        legacy.process(x, static_cast<double>(normalisedDrive), static_cast<double>(driveGain));
    return gritcharacter::legacyShare * legacyOut +
           gritcharacter::labShare * control.labLevel * labToned;
}

void GritCharacter::clearLabState() noexcept
{
    // The lab shelf and the legacy filters keep their states here.
    lab.reset();
}

void GritCharacter::reset() noexcept
{
    lab.reset();
    legacy.reset();
    labVintage.reset();
}

} // namespace velq
