/*
 * Checks the Cream saturation model sample by sample in double precision, together with its knob
 * and auto gain tables. preparedAt returns a model that already has its rate and knob set, and run
 * feeds a signal through it while keeping its state. Table lookups are compared with known entries
 * and midpoints; the effect on audio is judged by measuring single tones after the model has
 * settled.
 */
#include "dsp/saturation/cream/CreamModel.h"
#include "unit/dsp/DspTestSupport.h"

#include <gtest/gtest.h>

namespace velq::dsptest::cream_model
{
namespace
{

constexpr double rate = 96000.0;

std::vector<double> run(CreamModel& model, const std::vector<double>& input)
{
    std::vector<double> out(input.size());
    for (std::size_t n = 0; n < input.size(); ++n)
        out[n] = model.process(input[n]);
    return out;
}

CreamModel preparedAt(double knobDb)
{
    CreamModel model;
    model.prepare(rate);
    model.setKnob(knobDb);
    return model;
}

TEST(CreamModel, KnobZeroIsIdentity)
{
    auto model = preparedAt(0.0);
    for (double x : {0.0, 0.3, -1.0, 1e6, -1e-30})
        EXPECT_EQ(model.process(x), x);
    // autoGainFactor takes the knob as a fraction of 18 dB, not in dB. At zero and below it gives
    // exactly 1.
    EXPECT_EQ(cream::autoGainFactor(0.0), 1.0);
    EXPECT_EQ(cream::autoGainFactor(-0.5), 1.0);
}

TEST(CreamModel, KnobIsInterpolatedBetweenTableSteps)
{
    EXPECT_NEAR(preparedAt(0.125).getDrive(), 0.053791160327, 1e-15);
    EXPECT_NEAR(preparedAt(18.0).getDrive(), 1.51803645258, 1e-15);
    // A knob value above 18 dB gives the same drive as 18 dB.
    EXPECT_NEAR(preparedAt(100.0).getDrive(), 1.51803645258, 1e-15);
    // Halfway between 0.25 dB entries 0.441174037679 (1.25 dB) and 0.450300704142 (1.5 dB).
    EXPECT_NEAR(preparedAt(1.375).getDrive(), (0.441174037679 + 0.450300704142) / 2.0, 1e-15);
}

TEST(CreamModel, AutoGainFollowsItsTable)
{
    EXPECT_NEAR(toDb(cream::autoGainFactor(1.0)), 3.7172, 1e-9);
    // 9 dB of drive is entry 18; 9.25 dB lies halfway to entry 19.
    EXPECT_NEAR(toDb(cream::autoGainFactor(0.5)), 1.091, 1e-9);
    // 9.25 dB in 0.5 dB steps is position 18.5, so the result is the mean of 1.091 and 1.1661, or
    // 1.12855 dB.
    EXPECT_NEAR(toDb(cream::autoGainFactor(9.25 / 18.0)), (1.091 + 1.1661) / 2.0, 1e-9);
}

TEST(CreamModel, SmallSignalsPassAtNearlyUnityGain)
{
    for (double knob : {0.5, 6.0, 18.0})
        for (double hz : {200.0, 1000.0, 8000.0})
        {
            auto model = preparedAt(knob);
            const auto out = run(model, sine(1e-4, hz, rate, 96000));
            // Dropping the first half second keeps the start-up transient out of the measurement.
            // The remaining 48000 samples hold whole cycles of each tested tone, 100 of them at
            // 200 Hz.
            const std::vector<double> settled(out.begin() + 48000, out.end());
            SCOPED_TRACE(testing::Message() << knob << " dB, " << hz << " Hz");
            // The emphasis pair leaves at most +0.17 dB at the top.
            EXPECT_NEAR(toDb(toneAmplitude(settled, hz, rate) / 1e-4), 0.0, 0.2);
        }
}

TEST(CreamModel, FullScaleSineAtFullDriveIsCompressedAndGainsEvenHarmonics)
{
    const double hz = 100.0;
    // Both models have the same drive, so only the input level separates them; each needs its own
    // state.
    auto quiet = preparedAt(18.0);
    auto loud = preparedAt(18.0);
    const auto quietOut = run(quiet, sine(0.01, hz, rate, 96000));
    const auto loudOut = run(loud, sine(1.0, hz, rate, 96000));
    const std::vector<double> quietTail(quietOut.begin() + 48000, quietOut.end());
    const std::vector<double> loudTail(loudOut.begin() + 48000, loudOut.end());

    const double loudFundamental = toneAmplitude(loudTail, hz, rate);
    EXPECT_LT(loudFundamental, 0.7);
    EXPECT_GT(toneAmplitude(loudTail, 2.0 * hz, rate) / loudFundamental, 1e-3);
    EXPECT_LT(toneAmplitude(quietTail, 2.0 * hz, rate) / toneAmplitude(quietTail, hz, rate), 1e-4);
}

TEST(CreamModel, ResetClearsStateButKeepsTheDesign)
{
    auto model = preparedAt(12.0);
    const auto input = sine(0.8, 440.0, rate, 2000);
    const auto first = run(model, input);
    model.reset();
    const auto second = run(model, input);
    // Exact equality needs both a cleared state and an unchanged drive and filter design.
    EXPECT_EQ(first, second);
}

TEST(CreamModel, ExtremeInputStaysFinite)
{
    auto model = preparedAt(18.0);
    for (double x : {1e6, -1e6, 1e8, -1e8, 0.0, 1e-300})
        EXPECT_TRUE(std::isfinite(model.process(x))) << x;
}

} // namespace
} // namespace velq::dsptest::cream_model
