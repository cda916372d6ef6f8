/*
 * Feeds one input to a legacy half and a lab half and mixes their outputs at fixed shares.
 * designFilters sets the coefficients and updateControl turns the drive into the lab half's gain
 * and blends, which the process forms then treat as constant for a whole run. Pair copies the
 * filters and control values of both sides into two-lane form, so while a Pair exists the sides'
 * own filters stand still, and its destructor hands the states back.
 */
#include "dsp/saturation/grit/GritCharacter.h"

#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/VintageShelf.h"

#include <algorithm>

namespace velq
{

namespace gritcharacter
{
namespace
{
constexpr double legacyShare = 0.75;
constexpr double labShare = 0.25;

template <typename V> V blend(V legacyOut, V labOut, V labLevel) noexcept
{
    return V(legacyShare) * legacyOut + V(labShare) * labLevel * labOut;
}
} // namespace
} // namespace gritcharacter

void GritCharacter::designFilters(double sampleRate, bool vintageOn) noexcept
{
    const auto shelf = vintageShelf(sampleRate, vintageOn);
    legacy.setVintageShelf(shelf);
    labVintage.setCoefficients(shelf);
    lab.prepare(sampleRate);
    legacy.configure(sampleRate);
}

double GritCharacter::updateControl(float normalisedDrive) noexcept
{
    // A steady drive changes nothing: skip the knee, the tables and the powers.
    if (normalisedDrive != controlDrive)
    {
        // controlDrive starts at -1, so the first call with a drive of 0 or more computes the
        // values.
        controlDrive = normalisedDrive;
        control = GritControl::forDrive(normalisedDrive);
    }
    // The lab voice keeps its own copies of these two. The process forms read labLevel and
    // labToneBlend straight from control.
    lab.setControl(control.labInputGain, control.labBlend);
    return control.autoGain;
}

double GritCharacter::process(double x, float normalisedDrive, float driveGain) noexcept
{
    const double labOut = lab.process(x);
    // The shelf runs even at a blend of 0, so its state already follows the signal when the drive
    // fades it in.
    const double labToned = labOut + (labVintage.process(labOut) - labOut) * control.labToneBlend;
    const double legacyOut =
        legacy.process(x, static_cast<double>(normalisedDrive), static_cast<double>(driveGain));
    return gritcharacter::blend(legacyOut, labToned, control.labLevel);
}

void GritCharacter::processFast(double* samples, const double* normalisedDrive,
                                const double* driveGain, int numSamples) noexcept
{
    double labOut[controlInterval];
    double legacyOut[controlInterval];
    // Both halves have to read samples before the loop below overwrites it, hence the two buffers.
    // Their size, controlInterval, is the upper limit for numSamples.
    lab.getVoice().process<FastMath>(samples, labOut, numSamples);
    legacy.process<FastMath>(samples, normalisedDrive, driveGain, legacyOut, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = labOut[i];
        const double toned = l + (labVintage.process(l) - l) * control.labToneBlend;
        samples[i] = gritcharacter::blend(legacyOut[i], toned, control.labLevel);
    }
}

void GritCharacter::clearLabState() noexcept
{
    lab.reset();
}

void GritCharacter::reset() noexcept
{
    lab.reset();
    legacy.reset();
    labVintage.reset();
}

double GritCharacter::largestState() const noexcept
{
    return std::max({lab.largestState(), legacy.largestState(), labVintage.largestState()});
}

GritCharacter::Pair::Pair(GritCharacter& side0, GritCharacter& side1,
                          LaneSelection selectedSides) noexcept
    : sides{&side0, &side1}, selected(selectedSides)
{
    auto& lab0 = side0.lab.getVoice();
    auto& lab1 = side1.lab.getVoice();
    // Both lanes are filled whether or not their side is selected; the selection matters only on
    // the way back.
    for (std::size_t n = 0; n < lab.sections.size(); ++n)
    {
        ZipLanes zip;
        zip(lab.sections[n].g, lab0.sections[n].g, lab1.sections[n].g);
        zip(lab.sections[n].c, lab0.sections[n].c, lab1.sections[n].c);
        zip(lab.sections[n].state, lab0.sections[n].state, lab1.sections[n].state);
    }
    legacy.forEachFilter(ZipLanes{}, side0.legacy, side1.legacy);
    legacy.forEachDcValue(ZipLanes{}, side0.legacy, side1.legacy);
    ZipLanes{}(labVintage, side0.labVintage, side1.labVintage);
    refreshControl();
}

GritCharacter::Pair::~Pair()
{
    for (int lane = 0; lane < 2; ++lane)
    {
        // An unselected side keeps the states it had before the pair was built, whatever its lane
        // went through.
        if (!selected[(size_t)lane])
            continue;
        auto& side = *sides[(size_t)lane];
        const UnzipLane unzip{lane};
        for (std::size_t n = 0; n < lab.sections.size(); ++n)
            unzip(lab.sections[n].state, side.lab.getVoice().sections[n].state);
        legacy.forEachFilter(unzip, side.legacy);
        legacy.forEachDcValue(unzip, side.legacy);
        unzip(labVintage, side.labVintage);
    }
}

// The pair works from copies, so a new drive reaches its lab half only once this has run after
// updateControl.
void GritCharacter::Pair::refreshControl() noexcept
{
    const auto& control0 = sides[0]->control;
    const auto& control1 = sides[1]->control;
    lab.inputGain = Double2::of(control0.labInputGain, control1.labInputGain);
    lab.blend = Double2::of(control0.labBlend, control1.labBlend);
    labLevel = Double2::of(control0.labLevel, control1.labLevel);
    labToneBlend = Double2::of(control0.labToneBlend, control1.labToneBlend);
}

void GritCharacter::Pair::process(Double2* samples, const Double2* normalisedDrive,
                                  const Double2* driveGain, int numSamples) noexcept
{
    Double2 labOut[controlInterval];
    Double2 legacyOut[controlInterval];
    lab.process(samples, labOut, numSamples);
    legacy.process(samples, normalisedDrive, driveGain, legacyOut, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const Double2 l = labOut[i];
        const Double2 toned = l + (labVintage.process(l) - l) * labToneBlend;
        samples[i] = gritcharacter::blend(legacyOut[i], toned, labLevel);
    }
}

} // namespace velq
