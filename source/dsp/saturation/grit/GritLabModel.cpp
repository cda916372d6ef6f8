#include "dsp/saturation/grit/GritLabModel.h"

#include "dsp/filters/CornerLimit.h"
#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/grit/GritLabTables.h"

#include <algorithm>
#include <cmath>

namespace velq
{

namespace gritlabmodel
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Section frequencies in storage order: branches 0..6, slow terms 0..3, output high-pass.
constexpr std::array<double, 12> sectionFrequenciesHz = {8.0,    25.0, 80.0, 250.0, 800.0, 2500.0,
                                                         8000.0, 2.0,  8.0,  20.0,  40.0,  1.0};

// Beyond the table range every branch continues along a straight tail.
constexpr std::array<double, 7> tailSlopes = {
    -0.9592625925682123, -0.256922911531629,  0.27272152547768197, 0.6139710939329814,
    1.2145705032081309,  0.38742565655222505, -0.3225410390337369};

constexpr std::array<double, 4> slowTermGains = {20.024984394500787, 5.0990195135927845,
                                                 2.23606797749979, 1.4142135623730951};
constexpr std::array<double, 4> slowTermWeights = {0.052536115854261434, -0.02770527039303694,
                                                   -0.0547205656397978, 0.020523788868444304};
constexpr double directWeight = 0.9990134639906771;

// The limiter's knee: exponent 100 and root 1/100.
constexpr double limiterRoot = 0.010000000000000002;
// Below this ratio x^100 + 1 rounds to exactly 1 in double precision, so the knee term
// can be skipped without changing a single bit of the result.
constexpr double limiterExactlyOneBelow = 0.6;

// (x^100 + 1)^(1/100) for x in [0, 1]. The hundredth power comes from squarings
// (100 = 64 + 32 + 4) and the root from exp/log1p, which costs a third of two pow calls
// on the hottest path of the Grit character and agrees with them to rounding.
template <typename V> VELQ_ALWAYS_INLINE V limiterKnee(V x) noexcept
{
    using Math = MathFor<V>;
    const auto exactlyOne = lessThan(x, V(limiterExactlyOneBelow));
    if (allLanes(exactlyOne))
        return 1.0;
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V x8 = x4 * x4;
    const V x16 = x8 * x8;
    const V x32 = x16 * x16;
    const V x64 = x32 * x32;
    return select(exactlyOne, V(1.0), Math::exp(Math::log1p(x64 * x32 * x4) * V(limiterRoot)));
}

template <typename V> VELQ_ALWAYS_INLINE V softLimit(V sum) noexcept
{
    using gritlab::limiterCeiling;
    const V m = abs(sum) / V(limiterCeiling);
    const V below = min(m, V(1.0));
    const V smaller = min(m, V(1.0) / max(m, V(1.0)));
    return copySign(below * V(limiterCeiling) / limiterKnee(smaller), sum);
}

// Grid position of a magnitude: table index k per lane and the fraction towards k + 1.
template <typename V> struct GridPosition
{
    std::array<int, laneCount<V>> index;
    V fraction;
    V excess;
};

template <typename V> GridPosition<V> gridPosition(V magnitude) noexcept
{
    using namespace gritlab;
    const V clipped = min(magnitude, V(tableRange));
    const V scaled = sqrt(clipped / V(tableRange)) * V(tableIntervals);
    GridPosition<V> grid;
    for (int lane = 0; lane < laneCount<V>; ++lane)
        grid.index[(size_t)lane] =
            std::min(static_cast<int>(laneOf(scaled, lane)), tableIntervals - 1);
    const V index = fromLanes<V>([&](int lane) { return double(grid.index[(size_t)lane]); });
    const V spacing = V(tableRange) * (V(2.0) * index + V(1.0)) /
                      V(static_cast<double>(tableIntervals) * tableIntervals);
    const V position = index / V(tableIntervals);
    grid.fraction = (clipped - V(tableRange) * position * position) / spacing;
    grid.excess = max(magnitude - V(tableRange), V(0.0));
    return grid;
}
} // namespace
} // namespace gritlabmodel

double gritlab::softLimit(double sum) noexcept
{
    return gritlabmodel::softLimit(sum);
}

GritLabModel::GritLabModel() noexcept = default;

void GritLabModel::prepare(double sampleRate) noexcept
{
    using namespace gritlabmodel;
    for (std::size_t n = 0; n < voice.sections.size(); ++n)
    {
        const double frequency = std::min(sectionFrequenciesHz[n], maxCornerPerRate * sampleRate);
        const double t = std::tan(pi * frequency / sampleRate);
        voice.sections[n].g = t / (t + 1.0);
        voice.sections[n].c = (t - 1.0) / (t + 1.0);
    }
}

void GritLabModel::setControl(double newInputGain, double newBlend) noexcept
{
    voice.inputGain = newInputGain;
    voice.blend = newBlend;
}

double GritLabModel::process(double x) noexcept
{
    return voice.process(x);
}

void GritLabModel::reset() noexcept
{
    for (auto& section : voice.sections)
        section.state = 0.0;
}

double GritLabModel::largestState() const noexcept
{
    double largest = 0.0;
    for (const auto& section : voice.sections)
        largest = std::max(largest, std::abs(section.state));
    return largest;
}

namespace gritlabmodel
{
namespace
{
using gritlab::branchCount;
template <typename V> using Branches = std::array<V, branchCount>;

/** The seven branch inputs of one sample (or of one sample of each side). */
template <typename V> void branchInputs(V v, Branches<V>& branches) noexcept
{
    const auto grid = gridPosition(abs(v));
    // Each branch is odd: multiplying by -1 or 1 is exact.
    const V sign = select(lessThan(v, V(0.0)), V(-1.0), V(1.0));
    for (int n = 0; n < branchCount; ++n)
    {
        const V lower = fromLanes<V>(
            [&](int lane) { return double(gritlab::tables(n, grid.index[(size_t)lane])); });
        const V upper = fromLanes<V>(
            [&](int lane) { return double(gritlab::tables(n, grid.index[(size_t)lane] + 1)); });
        const V magnitude = lower + (upper - lower) * grid.fraction +
                            V(tailSlopes[static_cast<std::size_t>(n)]) * grid.excess;
        branches[(size_t)n] = magnitude * sign;
    }
}

template <typename V> VELQ_ALWAYS_INLINE V sigmoid(V w) noexcept
{
    if constexpr (laneCount < V >> 1)
        return w * fastmath::inverseSqrt(w * w + V(1.0));
    else
        return w / std::sqrt(w * w + 1.0);
}

/** The slow terms' contribution from their sections' outputs (already scaled). */
template <typename V> V slowTerms(const V (&scaled)[gritlab::slowTermCount]) noexcept
{
    V sum = 0.0;
    for (std::size_t j = 0; j < slowTermWeights.size(); ++j)
    {
        const V shaped = sigmoid(scaled[j]);
        sum += V(slowTermWeights[j]) * shaped * shaped * shaped;
    }
    return sum;
}

template <typename V> void limitEach(V* sums, int numSamples) noexcept
{
    int i = 0;
    if constexpr (laneCount < V >> 1)
    {
        // Below 0.6 of the ceiling the knee is exactly 1 and the limiter passes the sum (to
        // rounding); above it, four at once so that their knee chains interleave.
        using Quad = fastmath::Twin<fastmath::Twin<Double2>>;
        const V threshold = limiterExactlyOneBelow * gritlab::limiterCeiling;
        for (; i + 4 <= numSamples; i += 4)
        {
            bool anyAbove = false;
            for (int k = 0; k < 4; ++k)
                anyAbove = anyAbove || !allLanes(lessThan(abs(sums[i + k]), threshold));
            if (!anyAbove)
                continue;
            const Quad q = softLimit(Quad({sums[i], sums[i + 1]}, {sums[i + 2], sums[i + 3]}));
            sums[i] = q.a.a;
            sums[i + 1] = q.a.b;
            sums[i + 2] = q.b.a;
            sums[i + 3] = q.b.b;
        }
    }
    for (; i < numSamples; ++i)
        sums[i] = softLimit(sums[i]);
}

/** Runs a Double2 pass over one side's samples two at a time (neighbours in the lanes):
    pass(pairs, count) works in place on count Double2; a last odd sample goes alone in the
    first lane. */
template <typename Pass> void inTimePairs(double* samples, int numSamples, Pass&& pass) noexcept
{
    Double2 pairs[(controlInterval + 1) / 2];
    const int count = (numSamples + 1) / 2;
    for (int k = 0; k < count; ++k)
        pairs[k] = Double2::of(samples[2 * k], 2 * k + 1 < numSamples ? samples[2 * k + 1] : 0.0);
    pass(pairs, count);
    for (int k = 0; k < count; ++k)
    {
        samples[2 * k] = pairs[k].lane(0);
        if (2 * k + 1 < numSamples)
            samples[2 * k + 1] = pairs[k].lane(1);
    }
}

template <typename V, typename Math>
constexpr bool pairsInTime = std::is_same_v<V, double>&& std::is_same_v<Math, FastMath>;

template <typename V, typename Math>
void branchInputsRun(const V* driven, Branches<V>* branches, int numSamples) noexcept
{
    if constexpr (pairsInTime<V, Math>)
        for (int i = 0; i < numSamples; i += 2)
        {
            Branches<Double2> pair;
            branchInputs(Double2::of(driven[i], i + 1 < numSamples ? driven[i + 1] : 0.0), pair);
            for (int n = 0; n < branchCount; ++n)
            {
                branches[i][(size_t)n] = pair[(size_t)n].lane(0);
                if (i + 1 < numSamples)
                    branches[i + 1][(size_t)n] = pair[(size_t)n].lane(1);
            }
        }
    else
        for (int i = 0; i < numSamples; ++i)
            branchInputs(driven[i], branches[i]);
}

template <typename V, typename Math>
void slowTermsRun(const V (*scaled)[gritlab::slowTermCount], V* out, int numSamples) noexcept
{
    if constexpr (pairsInTime<V, Math>)
        for (int i = 0; i < numSamples; i += 2)
        {
            Double2 pair[gritlab::slowTermCount];
            for (int j = 0; j < gritlab::slowTermCount; ++j)
                pair[j] = Double2::of(scaled[i][j], i + 1 < numSamples ? scaled[i + 1][j] : 0.0);
            const Double2 sum = slowTerms(pair);
            out[i] = sum.lane(0);
            if (i + 1 < numSamples)
                out[i + 1] = sum.lane(1);
        }
    else
        for (int i = 0; i < numSamples; ++i)
            out[i] = slowTerms(scaled[i]);
}

template <typename V, typename Math> void limitRun(V* sums, int numSamples) noexcept
{
    if constexpr (pairsInTime<V, Math>)
        inTimePairs(sums, numSamples, [](Double2* pairs, int count) { limitEach(pairs, count); });
    else
        limitEach(sums, numSamples);
}

template <typename V, typename Math> VELQ_ALWAYS_INLINE V unscale(V wet, V inputGain) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
        return wet * (V(1.0) / inputGain);
    else
        return wet / inputGain;
}
} // namespace
} // namespace gritlabmodel

namespace gritlab
{
template <typename V> V Voice<V>::process(V x) noexcept
{
    V out;
    process(&x, &out, 1);
    return out;
}

template <typename V>
template <typename Math>
void Voice<V>::process(const V* in, V* out, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += controlInterval)
        processRun<Math>(in + start, out + start, std::min(controlInterval, numSamples - start));
}

template <typename V>
template <typename Math>
void Voice<V>::processRun(const V* in, V* out, int numSamples) noexcept
{
    using namespace gritlabmodel;
    // Passes without state (table reads, the slow terms' shaping, the limiter) run apart
    // from the sections, which go in sample order.
    V driven[controlInterval];
    Branches<V> branches[controlInterval];
    decltype(finiteLanes(V(0.0))) finite[controlInterval];
    for (int i = 0; i < numSamples; ++i)
    {
        const V v = inputGain * in[i];
        finite[i] = finiteLanes(v);
        driven[i] = select(finite[i], v, V(0.0));
    }
    branchInputsRun<V, Math>(driven, branches, numSamples);

    // A sample whose K x is not finite yields 0; on its own a side leaves its states
    // untouched for it, in a pair the lane runs on with 0.
    const auto skipped = [&](int i)
    {
        if constexpr (laneCount<V> == 1)
            return !finite[i];
        else
            return false;
    };
    // The sections work on a local copy, so that their states need not go through memory
    // between samples (the output is written through a pointer that might alias them).
    auto local = sections;
    V sums[controlInterval];
    V slowScaled[controlInterval][slowTermCount];
    for (int i = 0; i < numSamples; ++i)
    {
        if (skipped(i))
        {
            std::fill(std::begin(slowScaled[i]), std::end(slowScaled[i]), V(0.0));
            continue;
        }
        const V v = driven[i];
        V branchSum = 0.0;
        for (std::size_t n = 0; n < branchCount; ++n)
            branchSum += local[n].process(branches[i][n]);
        for (std::size_t j = 0; j < slowTermCount; ++j)
            slowScaled[i][j] = V(slowTermGains[j]) * local[firstSlowTerm + j].process(v);
        sums[i] = V(directWeight) * v + branchSum;
    }
    V slow[controlInterval];
    slowTermsRun<V, Math>(slowScaled, slow, numSamples);
    for (int i = 0; i < numSamples; ++i)
        sums[i] = skipped(i) ? V(0.0) : sums[i] + slow[i];

    limitRun<V, Math>(sums, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        if (skipped(i))
        {
            out[i] = 0.0;
            continue;
        }
        const V wet = sums[i] - local[outputSection].process(sums[i]);
        out[i] =
            select(finite[i], in[i] + (unscale<V, Math>(wet, inputGain) - in[i]) * blend, V(0.0));
    }
    sections = local;
}

template void Voice<double>::process<ExactMath>(const double*, double*,
                                                int) noexcept VELQ_NONBLOCKING;
template void Voice<double>::process<FastMath>(const double*, double*,
                                               int) noexcept VELQ_NONBLOCKING;
template void Voice<Double2>::process<FastMath>(const Double2*, Double2*,
                                                int) noexcept VELQ_NONBLOCKING;
template struct Voice<double>;
template struct Voice<Double2>;
} // namespace gritlab

} // namespace velq
