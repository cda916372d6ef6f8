#include "dsp/GritLabModel.h"

#include "dsp/GritLabTables.h"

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
double limiterKnee(double x) noexcept
{
    if (x < limiterExactlyOneBelow)
        return 1.0;
    const double x2 = x * x;
    const double x4 = x2 * x2;
    const double x8 = x4 * x4;
    const double x16 = x8 * x8;
    const double x32 = x16 * x16;
    const double x64 = x32 * x32;
    return std::exp(std::log1p(x64 * x32 * x4) * limiterRoot);
}

// Grid position of a magnitude: table index k and the fraction towards k + 1.
struct GridPosition
{
    int index;
    double fraction;
    double excess;
};

GridPosition gridPosition(double magnitude) noexcept
{
    using namespace gritlab;
    const double clipped = std::min(magnitude, tableRange);
    const int index = std::min(static_cast<int>(std::sqrt(clipped / tableRange) * tableIntervals),
                               tableIntervals - 1);
    const double spacing =
        tableRange * (2.0 * index + 1.0) / (static_cast<double>(tableIntervals) * tableIntervals);
    return {index, (clipped - tableMagnitude(index)) / spacing,
            std::max(magnitude - tableRange, 0.0)};
}
} // namespace
} // namespace gritlabmodel

double gritlab::softLimit(double sum) noexcept
{
    using namespace gritlabmodel;
    const double m = std::abs(sum) / limiterCeiling;
    const double below = std::min(m, 1.0);
    const double smaller = std::min(m, 1.0 / std::max(m, 1.0));
    return std::copysign(below * limiterCeiling / limiterKnee(smaller), sum);
}

GritLabModel::GritLabModel() noexcept = default;

void GritLabModel::prepare(double sampleRate) noexcept
{
    using namespace gritlabmodel;
    for (std::size_t n = 0; n < sections.size(); ++n)
    {
        const double frequency =
            std::min(sectionFrequenciesHz[n], maxSectionFrequencyPerRate * sampleRate);
        const double t = std::tan(pi * frequency / sampleRate);
        sections[n].g = t / (t + 1.0);
        sections[n].c = (t - 1.0) / (t + 1.0);
    }
}

void GritLabModel::setControl(double newInputGain, double newBlend) noexcept
{
    inputGain = newInputGain;
    blend = newBlend;
}

double GritLabModel::process(double x) noexcept
{
    const double v = inputGain * x;
    if (!std::isfinite(v))
        return 0.0;

    const double sum = gritlabmodel::directWeight * v + branchSum(v) + slowTermSum(v);
    const double limited = gritlab::softLimit(sum);
    const double wet = limited - sections[outputSection].process(limited);
    return x + (wet / inputGain - x) * blend;
}

double GritLabModel::branchSum(double v) noexcept
{
    using namespace gritlabmodel;
    const auto grid = gridPosition(std::abs(v));
    const bool negative = v < 0.0;
    double sum = 0.0;
    for (int n = 0; n < branchCount; ++n)
    {
        const double lower = gritlab::tables(n, grid.index);
        const double upper = gritlab::tables(n, grid.index + 1);
        const double magnitude = lower + (upper - lower) * grid.fraction +
                                 tailSlopes[static_cast<std::size_t>(n)] * grid.excess;
        sum += sections[static_cast<std::size_t>(n)].process(negative ? -magnitude : magnitude);
    }
    return sum;
}

double GritLabModel::slowTermSum(double v) noexcept
{
    using namespace gritlabmodel;
    double sum = 0.0;
    for (std::size_t j = 0; j < slowTermGains.size(); ++j)
    {
        const double w = slowTermGains[j] * sections[firstSlowTerm + j].process(v);
        const double sigmoid = w / std::sqrt(w * w + 1.0);
        sum += slowTermWeights[j] * sigmoid * sigmoid * sigmoid;
    }
    return sum;
}

void GritLabModel::reset() noexcept
{
    for (auto& section : sections)
        section.state = 0.0;
}

} // namespace velq
