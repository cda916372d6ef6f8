/*
 * Compares the lookup tables with measured points and tail slopes, checks the soft limiter against
 * its formula, and then runs the lab model sample by sample. Apart from the closed-blend test, the
 * model tests start from a fresh instance that has been prepared first and then given its control
 * values. The model carries state from one sample to the next, so some tests run two instances or
 * two passes over the same input and demand identical output.
 */
#include "dsp/saturation/grit/GritLabModel.h"
#include "dsp/saturation/grit/GritLabTables.h"
#include "unit/dsp/DspTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>

namespace velq::dsptest::grit_lab_model
{
namespace
{

// Measured points of the seven branches at a = 0.125, 0.5, 2, 4.5, 8, 18, 32, and their
// tail slopes beyond 32.
constexpr std::array<std::array<double, 7>, 7> measured = {{
    {-0.230248, -0.696048, 0.365391, -1.07957, -4.35675, -13.9469, -27.3766},
    {0.034496, 0.0094553, 0.0377, -0.159238, -1.01111, -3.57884, -7.17576},
    {-0.0134523, 0.00690011, -0.101596, 0.284272, 1.20979, 3.9361, 7.7542},
    {0.00108308, -0.00814555, -0.207385, 0.544789, 2.60798, 8.74496, 17.3406},
    {-0.00491251, -0.0168134, -0.385668, 1.03811, 5.11087, 17.2509, 34.2549},
    {0.00189455, 0.00751785, -0.110482, 0.349802, 1.64996, 5.52244, 10.9464},
    {0.000693746, 0.00196294, 0.184136, -0.0894905, -1.15889, -4.3824, -8.89798},
}};
constexpr std::array<double, 7> tailSlopes = {
    -0.9592625925682123, -0.256922911531629,  0.27272152547768197, 0.6139710939329814,
    1.2145705032081309,  0.38742565655222505, -0.3225410390337369};
// Worked example of the spacing rule below: entry 3072 gives 32 * 0.375^2 = 4.5, and entry 512
// gives 32 / 256 = 0.125.
constexpr std::array<double, 7> measuredMagnitudes = {0.125, 0.5, 2.0, 4.5, 8.0, 18.0, 32.0};
// a = 32 (k / 8192)^2 puts the measured magnitudes exactly on these entries.
constexpr std::array<int, 7> measuredEntries = {512, 1024, 2048, 3072, 4096, 6144, 8192};

TEST(GritLabTables, ReproduceEveryMeasuredValue)
{
    for (int n = 0; n < gritlab::tableCount; ++n)
    {
        EXPECT_EQ(gritlab::tables(n, 0), 0.0f) << "table " << n;
        for (std::size_t p = 0; p < measuredEntries.size(); ++p)
        {
            EXPECT_DOUBLE_EQ(gritlab::tableMagnitude(measuredEntries[p]), measuredMagnitudes[p]);
            // The measured value is rounded to float before the exact comparison; as a double,
            // -0.230248 would not equal its float entry.
            EXPECT_EQ(gritlab::tables(n, measuredEntries[p]), float(measured[std::size_t(n)][p]))
                << "table " << n << " entry " << measuredEntries[p];
        }
    }
}

TEST(GritLabTables, JoinTheTailsInValueAndSlope)
{
    const int last = gritlab::tableIntervals;
    for (int n = 0; n < gritlab::tableCount; ++n)
    {
        // With 8192 as the last entry this step is 32 - 32 (8191 / 8192)^2, about 0.0078. Floats
        // near 34 lie about 3.8e-6 apart, which over such a step can shift the slope by some 5e-4,
        // so the tolerance has to be wider than that.
        const double step = gritlab::tableMagnitude(last) - gritlab::tableMagnitude(last - 1);
        const double endSlope =
            (double(gritlab::tables(n, last)) - double(gritlab::tables(n, last - 1))) / step;
        EXPECT_NEAR(endSlope, tailSlopes[std::size_t(n)], 2e-3) << "table " << n;
    }
}

TEST(GritLabTables, AreSmoothCurvesWithoutJumps)
{
    // The second difference, scaled to the local spacing, stays bounded everywhere: no
    // kinks or jumps between the measured points. Near zero the curve is nearly straight
    // (zero curvature at the origin keeps the odd extension smooth).
    for (int n = 0; n < gritlab::tableCount; ++n)
        for (int k = 1; k < gritlab::tableIntervals; ++k)
        {
            const double a0 = gritlab::tableMagnitude(k - 1);
            const double a1 = gritlab::tableMagnitude(k);
            const double a2 = gritlab::tableMagnitude(k + 1);
            // Slopes are compared, not raw differences, because the spacing grows with k: by the
            // quadratic rule the first step is about 4.8e-7 and the last about 0.0078.
            const double left = (gritlab::tables(n, k) - gritlab::tables(n, k - 1)) / (a1 - a0);
            const double right = (gritlab::tables(n, k + 1) - gritlab::tables(n, k)) / (a2 - a1);
            ASSERT_LT(std::abs(right - left), 0.5) << "table " << n << " entry " << k;
        }
}

GritLabModel fullyOpenLab(double rate = 48000.0)
{
    GritLabModel lab;
    lab.prepare(rate);
    lab.setControl(std::pow(10.0, 17.84 / 20.0), 1.0);
    return lab;
}

TEST(GritLabModel, LimiterFollowsItsClosedForm)
{
    // sum / (1 + |sum / L|^100)^(1/100), evaluated plainly where it does not overflow.
    const double ceiling = 0.7550595269882115;
    for (double sum = 1e-3; sum < 100.0; sum *= 1.01)
    {
        // At sum = ceiling the power term is 1, so the result is ceiling / 2^0.01, about 0.7498:
        // already just below the ceiling.
        const double expected = sum / std::pow(1.0 + std::pow(sum / ceiling, 100.0), 0.01);
        EXPECT_NEAR(gritlab::softLimit(sum), expected, 1e-14 * expected) << sum;
        EXPECT_EQ(gritlab::softLimit(-sum), -gritlab::softLimit(sum));
    }
}

TEST(GritLabModel, LimiterNeverExceedsItsCeiling)
{
    EXPECT_EQ(gritlab::softLimit(0.0), 0.0);
    EXPECT_NEAR(gritlab::softLimit(1e-3), 1e-3, 1e-15);
    for (double sum = 1e-6; sum < 1e300; sum *= 1.7)
    {
        EXPECT_LE(gritlab::softLimit(sum), gritlab::limiterCeiling) << sum;
        EXPECT_GE(gritlab::softLimit(-sum), -gritlab::limiterCeiling) << sum;
        EXPECT_EQ(gritlab::softLimit(-sum), -gritlab::softLimit(sum));
    }
    // Evaluated plainly, the closed form would give infinity over infinity here, which is NaN.
    EXPECT_EQ(gritlab::softLimit(std::numeric_limits<double>::infinity()), gritlab::limiterCeiling);
}

TEST(GritLabModel, NonFiniteInputGivesZeroAndLeavesStateIntact)
{
    auto lab = fullyOpenLab();
    auto reference = fullyOpenLab();
    const auto input = sine(0.5, 220.0, 48000.0, 4800);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        // Only lab receives the extra non-finite samples, 48 times during the run. If one of them
        // entered or advanced its state, the next finite sample would differ from the reference.
        if (n % 100 == 7)
        {
            EXPECT_EQ(lab.process(std::numeric_limits<double>::quiet_NaN()), 0.0);
            EXPECT_EQ(lab.process(std::numeric_limits<double>::infinity()), 0.0);
            EXPECT_EQ(lab.process(-std::numeric_limits<double>::infinity()), 0.0);
        }
        ASSERT_EQ(lab.process(input[n]), reference.process(input[n])) << n;
    }
}

TEST(GritLabModel, OutputStaysBoundedForHugeInput)
{
    auto lab = fullyOpenLab();
    // One instance takes all the values in a row, so state left behind by 1e9 must not spoil the
    // smaller samples after it either.
    for (double x : {1e6, -1e6, 1e9, -1e9, 31.9, 32.1, 0.0})
    {
        const double y = lab.process(x);
        EXPECT_TRUE(std::isfinite(y)) << x;
    }
}

TEST(GritLabModel, ClosedBlendPassesTheInput)
{
    GritLabModel lab;
    lab.prepare(48000.0);
    lab.setControl(1.0, 0.0);
    for (double x : {0.25, -0.5, 0.0, 1.0})
        EXPECT_EQ(lab.process(x), x);
}

TEST(GritLabModel, CrossesTheTableEndWithoutAStep)
{
    // Magnitudes just below and above 32 after the lab gain continue smoothly into the
    // tails; compare against straight-line extrapolation of the neighbourhood.
    const double gain = std::pow(10.0, 17.84 / 20.0);
    // A fresh instance for each x means the three results differ through x alone, not through what
    // was processed before.
    const auto settledOutput = [&](double x)
    {
        auto lab = fullyOpenLab();
        double y = 0.0;
        for (int i = 0; i < 64; ++i)
            y = lab.process(x);
        return y;
    };
    const double at = 32.0 / gain;
    const double d = 1e-4 / gain;
    const double below = settledOutput(at - d);
    const double exact = settledOutput(at);
    const double above = settledOutput(at + d);
    // Equal increments on both sides of 32 mean equal slope. A jump at the joint would enter only
    // one of the two differences and pull them apart.
    EXPECT_NEAR(above - exact, exact - below, 1e-6);
}

TEST(GritLabModel, ResetClearsTheSections)
{
    auto lab = fullyOpenLab();
    const auto input = sine(0.9, 50.0, 48000.0, 1000);
    std::vector<double> first;
    for (double x : input)
        first.push_back(lab.process(x));
    lab.reset();
    for (std::size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ(lab.process(input[n]), first[n]);
}

} // namespace
} // namespace velq::dsptest::grit_lab_model
