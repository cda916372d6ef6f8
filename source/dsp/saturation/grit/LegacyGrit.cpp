/*
 * Runs audio through a drive-dependent chain: three biquads, the drive gain, a tanh shaper, three
 * more biquads, a shelf and a DC blocker. The public process cuts a block into runs of at most
 * controlInterval samples; processRun filters each run into a scratch buffer, shapeRun shapes that
 * buffer in place, and processRun finishes it. The shaper is cached by drive value, so a steady
 * drive costs one comparison instead of a redesign. Filter and DC blocker states carry over from
 * run to run, so splitting a block leaves no seam. configure and setVintageShelf supply the
 * coefficients and belong before the first process call.
 */
#include "dsp/saturation/grit/LegacyGrit.h"

#include "dsp/filters/CookbookBiquad.h"
#include "dsp/filters/CornerLimit.h"
#include "dsp/saturation/DriveRange.h"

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

// One row of the voicing table. The corner is stored as an angular frequency in radians per
// second, so one constant table serves every sample rate.
struct VoicingFilter
{
    Kind kind;
    double omegaTimesRate; // 2 pi f
    // Square root of the linear gain, as the cookbook formulas expect: the gain in dB is 40
    // log10(amplitude), so 0.8810488705896271 means -2.2 dB and 1 would be flat.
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
// tanh(0.86), about 0.696. Dividing by it makes the curve pass through 1 where its argument before
// the slope is 1.
const double shaperNormaliser = std::tanh(shaperSlope);

// Works in double whatever T is and converts only the finished coefficients, since low corners at
// high rates put the poles close to the unit circle, where rounding matters. The shelves scale the
// bandwidth term by sqrt(A); the peak does not.
template <typename T> BiquadCoefficients<T> design(const VoicingFilter& f, double sampleRate)
{
    const double omega = limitedCornerOmega(f.omegaTimesRate, sampleRate);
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
    return convertCoefficients<T>(c);
}

// Horner evaluation. For k0 at q = 1 the coefficients simply add up: 1.15 + 0.82 + 1.55 + 0.92 =
// 4.44.
template <typename T> T cubicInDrive(T q, T c3, T c2, T c1, T c0) noexcept
{
    return ((c3 * q + c2) * q + c1) * q + c0;
}
} // namespace
} // namespace legacygrit

// Leaves the vintage shelf alone, so a rate change also needs a new setVintageShelf call. Until
// this has run, dcCoefficient is 0 and the DC blocker would output plain differences between
// neighbouring samples.
template <typename T> void LegacyGrit<T>::configure(double sampleRate) noexcept
{
    for (std::size_t n = 0; n < voicing.size(); ++n)
        voicing[n].setCoefficients(
            legacygrit::design<T>(legacygrit::voicingFilters[n], sampleRate));
    // Pole of the DC blocker: at 48000 Hz, exp(-31.416 / 48000) is about 0.99935.
    dcCoefficient = static_cast<T>(std::exp(-legacygrit::dcBlockerOmegaTimesRate / sampleRate));
}

template <typename T>
void LegacyGrit<T>::setVintageShelf(const BiquadCoefficients<T>& coefficients) noexcept
{
    vintage.setCoefficients(coefficients);
}

// The generic version branches on q as a whole, which two sides with different drives cannot
// share, so each lane is computed by the one-sided model and packed. The offset stays at its
// default here, because updateShaper fills it for both lanes.
template <> LegacyGrit<Double2>::Shaper LegacyGrit<Double2>::shaperFor(Double2 q) noexcept
{
    // Per side, as in the single-side model; a side without drive gets the identity shaper.
    const auto lane0 = LegacyGrit<double>::shaperFor(q.lane(0));
    const auto lane1 = LegacyGrit<double>::shaperFor(q.lane(1));
    Shaper s;
    s.k0 = Double2::of(lane0.k0, lane1.k0);
    s.k1 = Double2::of(lane0.k1, lane1.k1);
    s.k2 = Double2::of(lane0.k2, lane1.k2);
    s.mix = Double2::of(lane0.mix, lane1.mix);
    // With only one side driven the shaper still runs on both; the idle side has mix 0, so
    // finishShape returns its input.
    s.disabled = lane0.disabled && lane1.disabled;
    return s;
}

// Exact comparison on purpose: the smallest drive movement must refresh the curve. A NaN drive
// equals nothing and so recomputes every time.
template <> bool LegacyGrit<double>::isShaperFor(double normalisedDrive) const noexcept
{
    return normalisedDrive == shaperDrive;
}

template <> bool LegacyGrit<Double2>::isShaperFor(Double2 normalisedDrive) const noexcept
{
    return normalisedDrive.lane(0) == shaperDrive.lane(0) &&
           normalisedDrive.lane(1) == shaperDrive.lane(1);
}

// Math is part of the cache key because the offset must cancel the tanh the samples use; an offset
// from the other tanh would leave a small constant in silence.
template <typename T>
template <typename Math>
void LegacyGrit<T>::updateShaper(T normalisedDrive) noexcept
{
    constexpr bool fast = std::is_same_v<Math, FastMath>;
    if (isShaperFor(normalisedDrive) && shaperFast == fast)
        return;
    shaper = shaperFor(normalisedDrive);
    // The offset is the shaper's output for silence, computed with the maths of the
    // samples, so that silence in gives exactly silence out.
    shaper.offset =
        Math::tanh(T(legacygrit::shaperSlope) * shaper.k1) / T(legacygrit::shaperNormaliser);
    shaperDrive = normalisedDrive;
    shaperFast = fast;
}

// k0 scales the input, k1 biases it, k2 weights the cubic term and mix sets the wet share. At q =
// 1 they are 4.44, 0.046, 0.059 and 0.69. As q falls to 0 the mix goes to 0 too, so the curve
// meets the identity shaper without a jump, although k0 tends to 0.92 and not 1.
template <typename T> typename LegacyGrit<T>::Shaper LegacyGrit<T>::shaperFor(T q) noexcept
{
    using legacygrit::cubicInDrive;
    Shaper s;
    if (q <= T(0))
        return s;
    s.disabled = false;
    s.k0 = cubicInDrive(q, T(1.15), T(0.82), T(1.55), T(0.92));
    s.k1 = cubicInDrive(q, T(0.018), T(0.01), T(0.018), T(0));
    s.k2 = cubicInDrive(q, T(0.02), T(0.014), T(0.025), T(0));
    s.mix = cubicInDrive(q, T(0.14), T(0.12), T(0.43), T(0));
    return s;
}

// The filter runs even at amount 0, so its state follows the signal and is already settled when
// the drive rises.
template <typename T> T LegacyGrit<T>::blendThrough(TdfBiquad<T>& filter, T u, T amount) noexcept
{
    return u + (filter.process(u) - u) * amount;
}

template <typename T>
template <typename Math>
VELQ_ALWAYS_INLINE T LegacyGrit<T>::shape(T u) const noexcept
{
    if (shaper.disabled)
        return u;
    const T slope = legacygrit::shaperSlope;
    return finishShape(u, Math::tanh(slope * (shaper.k0 * u + shaper.k1)));
}

// Shared by the single-sample and batched paths so that both apply the same formula. For u = 0 the
// first term of z equals the offset (about 0.0568 at drive 1), so z and the result are 0.
template <typename T>
VELQ_ALWAYS_INLINE T LegacyGrit<T>::finishShape(T u, T tanhOfArgument) const noexcept
{
    const T z = tanhOfArgument / T(legacygrit::shaperNormaliser) - shaper.offset;
    return (T(1) - shaper.mix) * u + shaper.mix * (z - shaper.k2 * z * z * z);
}

template <typename T> T LegacyGrit<T>::process(T x, T normalisedDrive, T driveGain) noexcept
{
    T out;
    process(&x, &normalisedDrive, &driveGain, &out, 1);
    return out;
}

// Each run fits the fixed scratch arrays of processRun and has at least one sample. Input is read
// before output is written within a run, so out may be the same buffer as in.
template <typename T>
template <typename Math>
void LegacyGrit<T>::process(const T* in, const T* normalisedDrive, const T* driveGain, T* out,
                            int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int n = std::min(controlInterval, numSamples - start);
        processRun<Math>(in + start, normalisedDrive + start, driveGain + start, out + start, n);
    }
}

// Needs numSamples of at least 1, since it reads the first drive at once. That first update gives
// the batch loops a shaper to compare against. They stop at the first group containing another
// drive value, and the loop at the end handles the rest one by one, even if the drive settles
// again.
template <typename T>
template <typename Math>
void LegacyGrit<T>::shapeRun(T* u, const T* normalisedDrive, int numSamples) noexcept
{
    using Quad = fastmath::Twin<fastmath::Twin<Double2>>;
    int i = 0;
    updateShaper<Math>(normalisedDrive[0]);
    const auto steady = [&](int k) { return isShaperFor(normalisedDrive[k]); };
    if constexpr (std::is_same_v<T, Double2>)
    {
        // While the drive holds still the shaper does too: four samples at once, so that
        // their tanh chains interleave.
        const T slope = legacygrit::shaperSlope;
        for (; i + 4 <= numSamples && steady(i) && steady(i + 1) && steady(i + 2) && steady(i + 3);
             i += 4)
        {
            T argument[4];
            for (int k = 0; k < 4; ++k)
                argument[k] = slope * (shaper.k0 * u[i + k] + shaper.k1);
            const Quad t =
                fastmath::tanh(Quad({argument[0], argument[1]}, {argument[2], argument[3]}));
            const T tanhs[4] = {t.a.a, t.a.b, t.b.a, t.b.b};
            for (int k = 0; k < 4; ++k)
                u[i + k] = finishShape(u[i + k], tanhs[k]);
        }
    }
    else if constexpr (std::is_same_v<Math, FastMath>)
    {
        // One side: eight neighbouring samples at once, two to a register.
        const Double2 slope = legacygrit::shaperSlope;
        // Copies broadcast to both lanes; they stay valid because nothing in the batch loop
        // changes the shaper.
        const Double2 k0 = shaper.k0, k1 = shaper.k1;
        const auto steadyEight = [&](int k)
        {
            for (int j = k; j < k + 8; ++j)
                if (!steady(j))
                    return false;
            return true;
        };
        for (; !shaper.disabled && i + 8 <= numSamples && steadyEight(i); i += 8)
        {
            Double2 argument[4];
            for (int k = 0; k < 4; ++k)
                argument[k] = slope * (k0 * Double2::of(u[i + 2 * k], u[i + 2 * k + 1]) + k1);
            const Quad t =
                fastmath::tanh(Quad({argument[0], argument[1]}, {argument[2], argument[3]}));
            const Double2 tanhs[4] = {t.a.a, t.a.b, t.b.a, t.b.b};
            // Undoes the packing above: sample 5 sits in tanhs[2], lane 1, just as argument[2]
            // took u[i + 4] and u[i + 5].
            for (int k = 0; k < 8; ++k)
                u[i + k] = finishShape(u[i + k], tanhs[k / 2].lane(k % 2));
        }
    }
    for (; i < numSamples; ++i)
    {
        updateShaper<Math>(normalisedDrive[i]);
        u[i] = shape<Math>(u[i]);
    }
}

template <typename T>
template <typename Math>
void LegacyGrit<T>::processRun(const T* in, const T* normalisedDrive, const T* driveGain, T* out,
                               int numSamples) noexcept
{
    T amount[controlInterval];
    bool fullyIn = std::is_same_v<Math, FastMath>;
    for (int i = 0; i < numSamples; ++i)
    {
        amount[i] = min(T(3) * normalisedDrive[i], T(1));
        // One sample below full amount on either side puts the whole run on the blended path: a
        // drive of 0.25 gives amount 0.75 and clears the flag.
        fullyIn = fullyIn && !anyLane(lessThan(amount[i], T(1)));
    }
    // With every filter fully in (drive from 6 dB on) the blends are identities: the fast
    // forms skip them, which changes the result by rounding only. The shaper runs as a pass
    // of its own so that the tanh of neighbouring samples overlap.
    const auto through = [fullyIn](TdfBiquad<T>& filter, T u, T a)
    { return fullyIn ? filter.process(u) : blendThrough(filter, u, a); };

    // The filters work on local copies, so that their states need not go through memory
    // between samples (the output is written through a pointer that might alias them).
    auto filters = voicing;
    T u[controlInterval];
    for (int i = 0; i < numSamples; ++i)
    {
        u[i] = in[i];
        for (std::size_t n = 0; n < preFilterCount; ++n)
            u[i] = through(filters[n], u[i], amount[i]);
        u[i] = u[i] * driveGain[i];
    }
    shapeRun<Math>(u, normalisedDrive, numSamples);
    auto shelf = vintage;
    T lastInput = dcLastInput, lastOutput = dcLastOutput;
    for (int i = 0; i < numSamples; ++i)
    {
        T v = u[i];
        for (std::size_t n = preFilterCount; n < filters.size(); ++n)
            v = through(filters[n], v, amount[i]);
        const T shaped = through(shelf, v, amount[i]);
        // Output is the change in input plus the decayed previous output, so a constant input dies
        // away to 0. The blocker advances at full strength even while only part of it is mixed in
        // below.
        const T blocked = dcCoefficient * lastOutput + shaped - lastInput;
        lastInput = shaped;
        lastOutput = blocked;
        out[i] = fullyIn ? blocked : shaped + (blocked - shaped) * amount[i];
    }
    // Hands the advanced states back; without this each run would restart from the old ones.
    voicing = filters;
    vintage = shelf;
    dcLastInput = lastInput;
    dcLastOutput = lastOutput;
}

// Keeps the coefficients and the cached shaper, which depends on the drive and not on past
// samples, so processing can resume without configure.
template <typename T> void LegacyGrit<T>::reset() noexcept
{
    for (auto& filter : voicing)
        filter.reset();
    vintage.reset();
    dcLastInput = dcLastOutput = T(0);
}

template <typename T> double LegacyGrit<T>::largestState() const noexcept
{
    double largest = 0.0;
    const auto consider = [&largest](T x)
    {
        for (int lane = 0; lane < laneCount<T>; ++lane)
            largest = std::max(largest, std::abs(laneOf(x, lane)));
    };
    // The filters are listed by hand: one added to the model must be added here as well, or its
    // state goes unreported.
    for (const auto* filter :
         {&voicing[0], &voicing[1], &voicing[2], &voicing[3], &voicing[4], &voicing[5], &vintage})
    {
        consider(filter->state1());
        consider(filter->state2());
    }
    consider(dcLastInput);
    consider(dcLastOutput);
    return largest;
}

template class LegacyGrit<double>;
template class LegacyGrit<Double2>;
// Instantiating the class does not cover its member templates, so the FastMath form of process is
// named explicitly for callers in other translation units.
template void LegacyGrit<double>::process<FastMath>(const double*, const double*, const double*,
                                                    double*, int) noexcept VELQ_NONBLOCKING;
template void LegacyGrit<Double2>::process<FastMath>(const Double2*, const Double2*, const Double2*,
                                                     Double2*, int) noexcept VELQ_NONBLOCKING;

} // namespace velq
