#include "dsp/saturation/grit/GritLabModel.h"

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
constexpr double maxSectionFrequencyPerRate = 0.42;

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
        const double frequency =
            std::min(sectionFrequenciesHz[n], maxSectionFrequencyPerRate * sampleRate);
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

namespace gritlab
{
template <typename V> V Voice<V>::process(V x) noexcept
{
    V out;
    process(&x, &out, 1);
    return out;
}

template <typename V> void Voice<V>::process(const V* in, V* out, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += controlInterval)
        processRun(in + start, out + start, std::min(controlInterval, numSamples - start));
}

template <typename V> void Voice<V>::processRun(const V* in, V* out, int numSamples) noexcept
{
    // First the table reads of every sample (they do not depend on the sections), then the
    // sections, the limiter and the output high-pass in sample order.
    V driven[controlInterval];
    Branches branches[controlInterval];
    decltype(finiteLanes(V(0.0))) finite[controlInterval];
    for (int i = 0; i < numSamples; ++i)
    {
        const V v = inputGain * in[i];
        finite[i] = finiteLanes(v);
        driven[i] = select(finite[i], v, V(0.0));
        branchInputs(driven[i], branches[i]);
    }
    // A sample whose K x is not finite yields 0; on its own a side leaves its states
    // untouched for it, in a pair the lane runs on with 0.
    const auto skipped = [&](int i)
    {
        if constexpr (laneCount<V> == 1)
            return !finite[i];
        else
            return false;
    };
    V sums[controlInterval];
    for (int i = 0; i < numSamples; ++i)
    {
        if (skipped(i))
            continue;
        const V v = driven[i];
        V branchSum = 0.0;
        for (std::size_t n = 0; n < branchCount; ++n)
            branchSum += sections[n].process(branches[i][n]);
        sums[i] = V(gritlabmodel::directWeight) * v + branchSum + slowTermSum(v);
    }
    limit(sums, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        if (skipped(i))
        {
            out[i] = 0.0;
            continue;
        }
        const V wet = sums[i] - sections[outputSection].process(sums[i]);
        out[i] = select(finite[i], in[i] + (unscale(wet) - in[i]) * blend, V(0.0));
    }
}

template <typename V> void Voice<V>::branchInputs(V v, Branches& branches) noexcept
{
    using namespace gritlabmodel;
    const auto grid = gridPosition(abs(v));
    // Each branch is odd: multiplying by -1 or 1 is exact.
    const V sign = select(lessThan(v, V(0.0)), V(-1.0), V(1.0));
    for (int n = 0; n < branchCount; ++n)
    {
        const V lower =
            fromLanes<V>([&](int lane) { return double(tables(n, grid.index[(size_t)lane])); });
        const V upper =
            fromLanes<V>([&](int lane) { return double(tables(n, grid.index[(size_t)lane] + 1)); });
        const V magnitude = lower + (upper - lower) * grid.fraction +
                            V(tailSlopes[static_cast<std::size_t>(n)]) * grid.excess;
        branches[(size_t)n] = magnitude * sign;
    }
}

template <typename V> void Voice<V>::limit(V* sums, int numSamples) noexcept
{
    int i = 0;
    if constexpr (laneCount < V >> 1)
    {
        // Below 0.6 of the ceiling the knee is exactly 1 and the limiter passes the sum (to
        // rounding); above it, four samples at once so that their knee chains interleave.
        using Quad = fastmath::Twin<fastmath::Twin<Double2>>;
        const V threshold = gritlabmodel::limiterExactlyOneBelow * gritlab::limiterCeiling;
        for (; i + 4 <= numSamples; i += 4)
        {
            bool anyAbove = false;
            for (int k = 0; k < 4; ++k)
                anyAbove = anyAbove || !allLanes(lessThan(abs(sums[i + k]), threshold));
            if (!anyAbove)
                continue;
            const Quad q =
                gritlabmodel::softLimit(Quad({sums[i], sums[i + 1]}, {sums[i + 2], sums[i + 3]}));
            sums[i] = q.a.a;
            sums[i + 1] = q.a.b;
            sums[i + 2] = q.b.a;
            sums[i + 3] = q.b.b;
        }
    }
    for (; i < numSamples; ++i)
        sums[i] = gritlabmodel::softLimit(sums[i]);
}

template <typename V> VELQ_ALWAYS_INLINE V Voice<V>::unscale(V wet) noexcept
{
    if constexpr (laneCount < V >> 1)
        return wet * (V(1.0) / inputGain);
    else
        return wet / inputGain;
}

template <typename V> VELQ_ALWAYS_INLINE V Voice<V>::sigmoid(V w) noexcept
{
    if constexpr (laneCount < V >> 1)
        return w * fastmath::inverseSqrt(w * w + V(1.0));
    else
        return w / std::sqrt(w * w + 1.0);
}

template <typename V> V Voice<V>::slowTermSum(V v) noexcept
{
    using namespace gritlabmodel;
    V sum = 0.0;
    for (std::size_t j = 0; j < slowTermGains.size(); ++j)
    {
        const V w = V(slowTermGains[j]) * sections[firstSlowTerm + j].process(v);
        const V shaped = sigmoid(w);
        sum += V(slowTermWeights[j]) * shaped * shaped * shaped;
    }
    return sum;
}

template struct Voice<double>;
template struct Voice<Double2>;
} // namespace gritlab

} // namespace velq
