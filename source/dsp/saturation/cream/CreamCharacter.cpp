/*
 * Runs the Cream model and then fades a single-precision shelf in with drive, for one side alone
 * or for two sides in the lanes of one voice. updateControl sets the model for a drive value
 * before samples run, and a live Pair sees that change only after refreshControl. While a Pair
 * exists it holds the current model filter states, and the sides' own copies are stale until its
 * destructor writes them back. The shelf states instead return to their sides at the end of each
 * block.
 */
#include "dsp/saturation/cream/CreamCharacter.h"

#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/VintageShelf.h"

#include <algorithm>

namespace velq
{

namespace creamcharacter
{
namespace
{
// Reaches full amount at a third of the drive range: 0.2 gives 0.6, and anything from 1/3 upwards
// gives 1.
template <typename V> V vintageAmount(V normalisedDrive) noexcept
{
    return min(V(3.0) * normalisedDrive, V(1.0));
}
} // namespace
} // namespace creamcharacter

void CreamCharacter::designFilters(double sampleRate, bool vintageOn) noexcept
{
    vintage.setCoefficients(vintageShelfSinglePrecision(sampleRate, vintageOn));
    // This also re-applies the current knob at the new rate, so updateControl can go on skipping a
    // drive that has not changed.
    model.prepare(sampleRate);
}

double CreamCharacter::updateControl(float normalisedDrive) noexcept
{
    // A steady drive changes nothing: skip the table reads and the power.
    if (normalisedDrive == controlDrive)
        return autoGain;
    // Starts at -1, outside the drive range, so the first real drive value always gets past the
    // comparison above.
    controlDrive = normalisedDrive;
    model.setKnob(maxDriveDb * static_cast<double>(normalisedDrive));
    autoGain = cream::autoGainFactor(static_cast<double>(normalisedDrive));
    return autoGain;
}

double CreamCharacter::process(double x, float normalisedDrive, float) noexcept
{
    const double v = model.process(x);
    // The shelf runs even while its amount is 0, so its state already follows the signal when the
    // drive starts to fade it in.
    const double shelved = static_cast<double>(vintage.process(static_cast<float>(v)));
    const double amount = creamcharacter::vintageAmount(static_cast<double>(normalisedDrive));
    return v + (shelved - v) * amount;
}

void CreamCharacter::processFast(double* samples, const double* normalisedDrive, const double*,
                                 int numSamples) noexcept
{
    // Without drive the model passes its input and keeps its state, as a lane of the pair.
    if (model.getDrive() > 0.0)
        model.getVoice().process<FastMath>(samples, numSamples);
    auto shelf = vintage; // a local copy keeps its state out of memory between samples
    for (int i = 0; i < numSamples; ++i)
    {
        const double v = samples[i];
        const double shelved = static_cast<double>(shelf.process(static_cast<float>(v)));
        samples[i] = v + (shelved - v) * creamcharacter::vintageAmount(normalisedDrive[i]);
    }
    vintage = shelf;
}

// Only filter states are cleared. controlDrive and autoGain stay, and still match the knob that
// the model keeps.
void CreamCharacter::reset() noexcept
{
    model.reset();
    vintage.reset();
}

double CreamCharacter::largestState() const noexcept
{
    return std::max(model.largestState(), static_cast<double>(vintage.largestState()));
}

CreamCharacter::Pair::Pair(CreamCharacter& side0, CreamCharacter& side1,
                           LaneSelection selectedSides) noexcept
    : sides{&side0, &side1}, selected(selectedSides)
{
    // Both sides are zipped whether selected or not; the selection matters only for the shelf and
    // for what is written back.
    voice.forEachFilter(ZipLanes{}, side0.model.getVoice(), side1.model.getVoice());
    refreshControl();
}

CreamCharacter::Pair::~Pair()
{
    // An unselected side keeps the model state it had before the Pair was built.
    for (int lane = 0; lane < 2; ++lane)
        if (selected[(size_t)lane])
            voice.forEachFilter(UnzipLane{lane}, sides[(size_t)lane]->model.getVoice());
}

void CreamCharacter::Pair::refreshControl() noexcept
{
    auto& lane0 = sides[0]->model.getVoice();
    auto& lane1 = sides[1]->model.getVoice();
    voice.forEachKnobValue(ZipLanes{}, lane0, lane1);
    // De-emphasis is the one filter whose coefficients depend on the knob, so no other filter
    // needs refreshing here.
    voice.deEmphasis.setCoefficients(
        zipCoefficients(lane0.deEmphasis.getCoefficients(), lane1.deEmphasis.getCoefficients()));

    // Negated so that a NaN drive also counts as passing, as in CreamModel::process.
    const bool pass0 = !(sides[0]->model.getDrive() > 0.0);
    const bool pass1 = !(sides[1]->model.getDrive() > 0.0);
    passMask = lessThan(Double2(0.5), Double2::of(pass0 ? 1.0 : 0.0, pass1 ? 1.0 : 0.0));
    // A passing lane still runs (its result is discarded): keep its arithmetic finite.
    voice.inputGain = select(passMask, Double2(1.0), voice.inputGain);
}

void CreamCharacter::Pair::process(Double2* samples, const Double2* normalisedDrive, const Double2*,
                                   int numSamples) noexcept
{
    if (!anyLane(passMask))
        voice.process(samples, numSamples);
    else
    {
        // Holds controlInterval samples, so numSamples must not exceed that.
        Double2 input[controlInterval];
        std::copy(samples, samples + numSamples, input);
        const auto before = voice;
        voice.process(samples, numSamples);
        const Double2 mask = passMask;
        // Gives passing lanes back the filter states from before the run, so the discarded samples
        // leave no trace in them.
        voice.forEachFilter([mask](auto& now, auto& then) { keepLanes(now, then, mask); }, before);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = select(passMask, input[i], samples[i]);
    }
    processVintage(samples, normalisedDrive, numSamples);
}

void CreamCharacter::Pair::processVintage(Double2* samples, const Double2* normalisedDrive,
                                          int numSamples) noexcept
{
    // The vintage shelf stays in single precision, one side at a time (on local copies, which
    // keep the states out of memory between samples).
    std::array<TdfBiquad<float>, 2> shelves{sides[0]->vintage, sides[1]->vintage};
    for (int i = 0; i < numSamples; ++i)
    {
        const Double2 v = samples[i];
        const Double2 shelved = fromLanes<Double2>(
            [&](int lane)
            {
                const double x = v.lane(lane);
                // An unselected lane returns its own input, which makes the blend below add
                // nothing and leaves that side's shelf state alone.
                return selected[(size_t)lane] ? static_cast<double>(shelves[(size_t)lane].process(
                                                    static_cast<float>(x)))
                                              : x;
            });
        samples[i] = v + (shelved - v) * creamcharacter::vintageAmount(normalisedDrive[i]);
    }
    for (std::size_t lane = 0; lane < 2; ++lane)
        if (selected[lane])
            sides[lane]->vintage = shelves[lane];
}

} // namespace velq
