/*
 * Turns a drive knob in dB into the gains, blend and filter coefficients of a voice, which then
 * does the sample work. prepare designs the filters that depend on the rate alone, while setKnob
 * acts only on a changed value. Both end in applyKnob, so the voice matches the latest rate and
 * knob whichever of them came last. Two measured-style tables, indexed by dB, supply the model's
 * drive and the automatic gain.
 */
#include "dsp/saturation/cream/CreamModel.h"

#include "dsp/filters/CookbookBiquad.h"
#include "dsp/filters/CornerLimit.h"
#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/InterpolatedTable.h"

#include <algorithm>
#include <cmath>

namespace velq
{

namespace creammodel
{
namespace
{
// Index steps per dB, tied to the table sizes: 73 entries at 4 per dB and 37 entries at 2 per dB
// both span 0 to 18 dB. Change a density and its table together.
constexpr double driveEntriesPerDb = 4.0;
constexpr double autoGainEntriesPerDb = 2.0;

constexpr double clipperOutputAtBias = 0.0028009083938457867;
constexpr double inputGainPerDrive = 2.2717204403969498;
constexpr double evenExponent = 1.8075866111657481;
constexpr double evenScale = 0.003489211167881912;

// Emphasis shelves: 1244.79 Hz, +0.3721 dB before the clipper.
constexpr double emphasisOmegaTimesRate = 7821.220158878339;
// Twice a Q of about 0.7071, for the cookbook's alpha = sin(omega) / (2 Q).
constexpr double emphasisSlopeDivisor = 1.4142;
// Square root of the linear gain, as the cookbook shelf expects: 1.02165 squared is 1.0438, or
// +0.3721 dB.
constexpr double preEmphasisAmplitude = 1.021652488088826;
constexpr double tiltAtFullBlendDb = 0.16679425340977924;
// Mirrors the pre-emphasis, so at blend 0 the two shelves undo each other. At full blend the sum
// is -0.2053 dB, which leaves the top end about 0.167 dB up.
constexpr double deEmphasisBaseDb = -0.37212788007226716;

// These two are pi times the frequency, not 2 pi as for the shelves, because the first-order
// designs take t = tan(pi f / rate).
constexpr double lowPassOmegaTimesRate = 181.1046892093255;    // 57.65 Hz
constexpr double dcBlockerOmegaTimesRate = 15.707963267948966; // 5 Hz

BiquadCoefficients<double> emphasisShelf(double sampleRate, double amplitude) noexcept
{
    const double omega = limitedCornerOmega(emphasisOmegaTimesRate, sampleRate);
    const double alpha = std::sin(omega) / emphasisSlopeDivisor;
    return cookbookHighShelf(amplitude, omega, 2.0 * std::sqrt(amplitude) * alpha);
}

// Bilinear one-pole: the gain is 1 at DC, and the two equal feedforward terms cancel at half the
// sample rate.
BiquadCoefficients<double> firstOrderLowPass(double t) noexcept
{
    return {t / (t + 1.0), t / (t + 1.0), 0.0, (t - 1.0) / (t + 1.0), 0.0};
}

// Same pole formula as the low pass, but the feedforward terms have opposite signs, so DC gives
// exactly 0 and half the sample rate gives 1.
BiquadCoefficients<double> firstOrderDcBlocker(double t) noexcept
{
    return {1.0 / (t + 1.0), -1.0 / (t + 1.0), 0.0, (t - 1.0) / (t + 1.0), 0.0};
}
} // namespace
} // namespace creammodel

namespace cream
{
// Entry i is the drive at i / 4 dB, so 3 dB reads entry 12, 0.5092. The first four steps climb
// evenly from 0 to 0.430 at 1 dB, and the curve then flattens. Entry 0 must stay exactly 0,
// because process and the pair detect a model without drive by that value.
const std::array<double, 73> knobDrive = {0.0,
                                          0.107582320654,
                                          0.215164641308,
                                          0.322746961962,
                                          0.430329282616,
                                          0.441174037679,
                                          0.450300704142,
                                          0.459616176005,
                                          0.469124359128,
                                          0.478829240172,
                                          0.488734888271,
                                          0.498845456739,
                                          0.509165184809,
                                          0.518028580029,
                                          0.526920150929,
                                          0.535964338955,
                                          0.545163763665,
                                          0.55452108958,
                                          0.564039026956,
                                          0.573720332567,
                                          0.583567810506,
                                          0.593584312997,
                                          0.603157477444,
                                          0.612701439323,
                                          0.622396418493,
                                          0.632244804551,
                                          0.642249024905,
                                          0.652411545374,
                                          0.662734870792,
                                          0.673221545631,
                                          0.683874154623,
                                          0.694695323398,
                                          0.705635896174,
                                          0.716739149196,
                                          0.72801711304,
                                          0.739472536799,
                                          0.751108212823,
                                          0.7629269774,
                                          0.774931711446,
                                          0.787125341211,
                                          0.799510838988,
                                          0.81209122384,
                                          0.825665939657,
                                          0.83959634264,
                                          0.853761775456,
                                          0.868166203461,
                                          0.882813658914,
                                          0.897708242107,
                                          0.912854122509,
                                          0.928255539936,
                                          0.943916805735,
                                          0.96095822074,
                                          0.979247222259,
                                          0.997884300906,
                                          1.0168760813,
                                          1.03622931414,
                                          1.05595087861,
                                          1.07604778481,
                                          1.09652717626,
                                          1.11831723172,
                                          1.14294993065,
                                          1.16812520358,
                                          1.19385500156,
                                          1.22015153887,
                                          1.24702729885,
                                          1.27449503979,
                                          1.30317314155,
                                          1.33674571473,
                                          1.37118319039,
                                          1.40650785028,
                                          1.44274255021,
                                          1.47991073477,
                                          1.51803645258};

// Entry i is the gain in dB at i / 2 dB of drive.
const std::array<double, 37> autoGainDb = {
    0.0,    0.0276, 0.213,  0.2469, 0.2817, 0.3211, 0.3653, 0.4062, 0.4506, 0.499,
    0.5517, 0.6068, 0.6631, 0.7243, 0.7895, 0.8588, 0.9252, 1.0095, 1.091,  1.1661,
    1.267,  1.3645, 1.4706, 1.5816, 1.6975, 1.8182, 1.9561, 2.1034, 2.2444, 2.4098,
    2.5617, 2.7266, 2.8965, 3.0729, 3.2824, 3.4973, 3.7172};

double autoGainFactor(double normalisedDrive) noexcept
{
    using namespace creammodel;
    // Catches NaN and negative values as well as 0, so none of them reaches the table. The result
    // agrees with entry 0, which is 0 dB.
    if (!(normalisedDrive > 0.0))
        return 1.0;
    const double gainDb =
        interpolateTable(autoGainDb, maxDriveDb * normalisedDrive, autoGainEntriesPerDb);
    // At 9 dB of drive, entry 18 gives 1.091 dB, a factor of about 1.134.
    return std::pow(10.0, gainDb / 20.0);
}
} // namespace cream

void CreamModel::prepare(double sampleRate) noexcept
{
    rate = sampleRate;
    voice.preEmphasis.setCoefficients(
        creammodel::emphasisShelf(rate, creammodel::preEmphasisAmplitude));
    voice.lowPass.setCoefficients(
        creammodel::firstOrderLowPass(std::tan(creammodel::lowPassOmegaTimesRate / rate)));
    voice.dcBlocker.setCoefficients(
        creammodel::firstOrderDcBlocker(std::tan(creammodel::dcBlockerOmegaTimesRate / rate)));
    // Needed although the knob has not changed: the de-emphasis depends on the rate too, and
    // setKnob would return early.
    applyKnob();
}

void CreamModel::setKnob(double knobDb) noexcept
{
    if (knobDb == knob)
        return;
    knob = knobDb;
    applyKnob();
}

void CreamModel::applyKnob() noexcept
{
    // A knob that is not finite never indexes the table; it gives drive 0, and process then passes
    // its input.
    drive = std::isfinite(knob)
                ? interpolateTable(cream::knobDrive, knob, creammodel::driveEntriesPerDb)
                : 0.0;
    const double inputGain = creammodel::inputGainPerDrive * drive;
    voice.inputGain = inputGain;
    voice.dcTerm = creammodel::clipperOutputAtBias;
    // inputGain is proportional to drive, so this quotient grows with drive to the power 0.81,
    // about 0.00154 at drive 1. It tends to 0 with the drive, so the zero branch avoids 0 / 0 and
    // still joins the curve without a step.
    voice.evenCoefficient = inputGain > 0.0 ? std::pow(drive, creammodel::evenExponent) *
                                                  creammodel::evenScale / inputGain
                                            : 0.0;
    // Full blend comes at a third of maxDriveDb, the same point where CreamCharacter's shelf is
    // fully in; a sixth gives 0.5.
    voice.blend = std::clamp(knob / maxDriveDb * 3.0, 0.0, 1.0);

    const double tiltDb =
        voice.blend * creammodel::tiltAtFullBlendDb + creammodel::deEmphasisBaseDb;
    // Above that third the tilt no longer moves, so further knob changes skip the power and the
    // shelf design. The rate is compared as well, since the same tilt needs other coefficients at
    // another rate.
    if (tiltDb == cachedTilt && rate == cachedRate)
        return;
    // Divided by 40 because the shelf takes the square root of the gain: -0.2053 dB gives 0.98825.
    voice.deEmphasis.setCoefficients(
        creammodel::emphasisShelf(rate, std::pow(10.0, tiltDb / 40.0)));
    cachedTilt = tiltDb;
    cachedRate = rate;
}

double CreamModel::largestState() const noexcept
{
    // Each filter that carries state has to be listed here, or a side could be taken for silent
    // while that filter still rings.
    return std::max({voice.preEmphasis.largestState(), voice.deEmphasis.largestState(),
                     voice.lowPass.largestState(), voice.dcBlocker.largestState()});
}

double CreamModel::process(double x) noexcept
{
    // Without drive the filter states freeze instead of following the input, which the pair
    // reproduces by restoring its passing lanes.
    if (!(drive > 0.0))
        return x;
    voice.process(&x, 1);
    return x;
}

void CreamModel::reset() noexcept
{
    // The knob, the rate and the cached tilt are left as they are, so no redesign follows a reset.
    voice.forEachFilter([](auto& filter) { filter.reset(); });
}

} // namespace velq
