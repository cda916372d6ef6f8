/*
 * Shapes a signal with a biased tanh curve set between two groups of voicing filters, then applies
 * a vintage shelf and a DC blocker. The drive sets the curve and also fades the filters in,
 * reaching full strength at a third of its range. configure and setVintageShelf supply the
 * coefficients and have to run before samples are processed, in either order. The same code serves
 * one side or a pair of sides in lanes; only the drive comparison and the curve calculation are
 * written separately for the pair.
 */
#include "dsp/LegacyGrit.h"

#include "dsp/CookbookBiquad.h"

#include <algorithm>
#include <cmath>

namespace velq
{

namespace legacygrit
{
namespace
{
enum class Kind
{
    lowShelf,
    highShelf,
    peak
};

struct VoicingFilter
{
    Kind kind;
    double omegaTimesRate; // 2 pi f
    // Square root of the linear gain, 10^(dB / 40): -2.2 dB gives 10^(-0.055) = 0.8810. The first
    // and last filters are reciprocal, 0.8810 * 1.1350 = 1, so the 95 Hz cut is undone at the end.
    double amplitude;
    double slopeDivisor; // bandwidth term = sqrt(A) sin(w) / divisor, or sin(w) / divisor
};

// F2 .. F7 in processing order.
constexpr std::array<VoicingFilter, 6> voicingFilters = {{
    {Kind::lowShelf, 596.9026041820607, 0.8810488705896271, 0.55},  // 95 Hz, -2.2 dB
    {Kind::lowShelf, 1036.7255756846316, 1.0653688651297264, 0.62}, // 165 Hz, +1.1 dB
    {Kind::peak, 1539.3804002589986, 1.0321670722948522, 1.44},     // 245 Hz, +0.55 dB
    {Kind::lowShelf, 1036.7255756846316, 0.9605058190458526, 0.62}, // 165 Hz, -0.7 dB
    {Kind::highShelf, 49008.845396000776, 0.9577452351172413, 0.5}, // 7800 Hz, -0.75 dB
    {Kind::lowShelf, 596.9026041820607, 1.135010818787801, 0.55},   // 95 Hz, +2.2 dB
}};

constexpr double dcBlockerOmegaTimesRate = 31.41592653589793; // 5 Hz
constexpr double shaperSlope = 0.86;
// Scales the curve so that a tanh argument of slope * 1 comes out as exactly 1.
const double shaperNormaliser = std::tanh(shaperSlope);

template <typename T> BiquadCoefficients<T> design(const VoicingFilter& f, double sampleRate)
{
    // Radians per sample: 7800 Hz at a rate of 176400 gives 49008.8 / 176400 = 0.278.
    const double omega = f.omegaTimesRate / sampleRate;
    const double sinW = std::sin(omega);
    BiquadCoefficients<double> c;
    switch (f.kind)
    {
        case Kind::lowShelf:
            c = cookbookLowShelf(f.amplitude, omega,
                                 std::sqrt(f.amplitude) * sinW / f.slopeDivisor);
            break;
        case Kind::highShelf:
            c = cookbookHighShelf(f.amplitude, omega,
                                  std::sqrt(f.amplitude) * sinW / f.slopeDivisor);
            break;
        case Kind::peak:
            c = cookbookPeak(f.amplitude, omega, sinW / f.slopeDivisor);
            break;
    }
    // The design is done in double and converted last, so the sample type does not affect the
    // trigonometry.
    return convertCoefficients<T>(c);
}

template <typename T> T cubicInDrive(T q, T c3, T c2, T c1, T c0) noexcept
{
    return ((c3 * q + c2) * q + c1) * q + c0;
}
} // namespace
} // namespace legacygrit

template <typename T> void LegacyGrit<T>::configure(double sampleRate) noexcept
{
    for (std::size_t n = 0; n < voicing.size(); ++n)
        voicing[n].setCoefficients(
            legacygrit::design<T>(legacygrit::voicingFilters[n], sampleRate));
    // Pole of the DC blocker; at a rate of 176400 it is exp(-31.416 / 176400), about 0.99982. The
    // closer to 1, the lower the corner.
    dcCoefficient = static_cast<T>(std::exp(-legacygrit::dcBlockerOmegaTimesRate / sampleRate));
}

template <typename T>
void LegacyGrit<T>::setVintageShelf(const BiquadCoefficients<T>& coefficients) noexcept
{
    vintage.setCoefficients(coefficients);
}

// This specialisation has to stand before anything that would instantiate the general shaperFor
// for Double2.
template <> LegacyGrit<Double2>::Shaper LegacyGrit<Double2>::shaperFor(Double2 q) noexcept
{
    // Per side, as in the single-side model; a side without drive gets the identity shaper.
    const auto lane0 = LegacyGrit<double>::shaperFor(q.lane(0));
    const auto lane1 = LegacyGrit<double>::shaperFor(q.lane(1));
    Shaper s;
    s.k0 = Double2::of(lane0.k0, lane1.k0);
    s.k1 = Double2::of(lane0.k1, lane1.k1);
    s.offset = Double2::of(lane0.offset, lane1.offset);
    s.k2 = Double2::of(lane0.k2, lane1.k2);
    s.mix = Double2::of(lane0.mix, lane1.mix);
    // The bypass covers the whole pair, so it needs both sides idle. With one side driven, the
    // idle lane goes through the full formula with its own values.
    s.disabled = lane0.disabled && lane1.disabled;
    return s;
}

template <> void LegacyGrit<double>::updateShaper(double normalisedDrive) noexcept
{
    // The curve is recalculated only when the drive differs from the cached one, which spares the
    // tanh and the polynomials while the drive is steady.
    if (normalisedDrive != shaperDrive)
    {
        shaper = shaperFor(normalisedDrive);
        shaperDrive = normalisedDrive;
    }
}

template <> void LegacyGrit<Double2>::updateShaper(Double2 normalisedDrive) noexcept
{
    // A change in either lane recalculates both.
    if (normalisedDrive.lane(0) != shaperDrive.lane(0) ||
        normalisedDrive.lane(1) != shaperDrive.lane(1))
    {
        shaper = shaperFor(normalisedDrive);
        shaperDrive = normalisedDrive;
    }
}

template <typename T> typename LegacyGrit<T>::Shaper LegacyGrit<T>::shaperFor(T q) noexcept
{
    using legacygrit::cubicInDrive;
    Shaper s;
    // Zero or negative drive returns the default shaper, which is why disabled is cleared only
    // below this point.
    if (q <= T(0))
        return s;
    const auto slope = static_cast<T>(legacygrit::shaperSlope);
    s.disabled = false;
    // Gain into the tanh, rising from 0.92 near zero drive to 1.15 + 0.82 + 1.55 + 0.92 = 4.44 at
    // full drive.
    s.k0 = cubicInDrive(q, T(1.15), T(0.82), T(1.55), T(0.92));
    s.k1 = cubicInDrive(q, T(0.018), T(0.01), T(0.018), T(0));
    // The curve's value at zero input. shape subtracts it, so the bias k1 makes the curve
    // asymmetric while silence still maps to 0.
    s.offset = std::tanh(slope * s.k1) / static_cast<T>(legacygrit::shaperNormaliser);
    s.k2 = cubicInDrive(q, T(0.02), T(0.014), T(0.025), T(0));
    // Share of the shaped signal: 0 at zero drive, 0.2625 at q = 0.5 and 0.69 at full drive.
    s.mix = cubicInDrive(q, T(0.14), T(0.12), T(0.43), T(0));
    return s;
}

template <typename T> T LegacyGrit<T>::blendThrough(TdfBiquad<T>& filter, T u, T amount) noexcept
{
    // The filter is run whatever the amount, so its state is current when the blend rises; an
    // amount of 0 returns u and 1 the filtered value, up to rounding.
    return u + (filter.process(u) - u) * amount;
}

template <typename T> T LegacyGrit<T>::shape(T u) const noexcept
{
    if (shaper.disabled)
        return u;
    const T slope = legacygrit::shaperSlope;
    const T z =
        MathFor<T>::tanh(slope * (shaper.k0 * u + shaper.k1)) / T(legacygrit::shaperNormaliser) -
        shaper.offset;
    // The cubic term pulls peaks in slightly: at full drive k2 is 0.059, so z = 1 becomes 0.941
    // before the dry share is added.
    return (T(1) - shaper.mix) * u + shaper.mix * (z - shaper.k2 * z * z * z);
}

template <typename T> T LegacyGrit<T>::process(T x, T normalisedDrive, T driveGain) noexcept
{
    const T amount = min(T(3) * normalisedDrive, T(1));
    updateShaper(normalisedDrive);

    T u = x;
    // With every filter fully in (drive from 6 dB on) the blends are identities: the pair
    // form skips them, which changes the result by rounding only.
    if (laneCount < T >> 1 && !anyLane(lessThan(amount, T(1))))
    {
        // These loops and the DC blocker have to keep the same order and state updates as the
        // blended path below, because a stream moves between the two as its drive changes.
        for (std::size_t n = 0; n < preFilterCount; ++n)
            u = voicing[n].process(u);
        u = shape(u * driveGain);
        for (std::size_t n = preFilterCount; n < voicing.size(); ++n)
            u = voicing[n].process(u);
        const T shaped = vintage.process(u);
        const T blocked = dcCoefficient * dcLastOutput + shaped - dcLastInput;
        dcLastInput = shaped;
        dcLastOutput = blocked;
        return blocked;
    }

    for (std::size_t n = 0; n < preFilterCount; ++n)
        u = blendThrough(voicing[n], u, amount);
    // The drive gain goes in after the first filters and right before the curve, so it decides how
    // hard the curve is hit.
    u = shape(u * driveGain);
    for (std::size_t n = preFilterCount; n < voicing.size(); ++n)
        u = blendThrough(voicing[n], u, amount);
    const T shaped = blendThrough(vintage, u, amount);

    // A constant input cancels in shaped - dcLastInput, leaving an output that decays by
    // dcCoefficient per sample.
    const T blocked = dcCoefficient * dcLastOutput + shaped - dcLastInput;
    dcLastInput = shaped;
    // The history holds the unblended output; storing the blended one would feed DC back into the
    // recursion.
    dcLastOutput = blocked;
    return shaped + (blocked - shaped) * amount;
}

template <typename T>
void LegacyGrit<T>::process(const T* in, const T* normalisedDrive, const T* driveGain, T* out,
                            int numSamples) noexcept
{
    // Each input is read before the output at the same index is written, so out may be the same
    // buffer as in.
    for (int i = 0; i < numSamples; ++i)
        out[i] = process(in[i], normalisedDrive[i], driveGain[i]);
}

template <typename T> void LegacyGrit<T>::reset() noexcept
{
    // Coefficients and the cached curve stay, since neither depends on past samples.
    for (auto& filter : voicing)
        filter.reset();
    vintage.reset();
    dcLastInput = dcLastOutput = T(0);
}

// The template bodies live here, so these two instantiations are the ones other sources can link
// against.
template class LegacyGrit<double>;
template class LegacyGrit<Double2>;

} // namespace velq
