/*
 * Drives the legacy saturation stage at 96 kHz and checks its bypass at zero drive, harmonics, DC
 * blocking, level, stability and reset. The helpers configure an instance, hand it the shelf, and
 * feed it sample by sample with a drive amount and the gain that belongs to it. Level and spectrum
 * are read from the second half of a run, after the start-up transient.
 */
#include "dsp/saturation/grit/LegacyGrit.h"
#include "dsp/saturation/VintageShelf.h"
#include "unit/dsp/DspTestSupport.h"

#include <gtest/gtest.h>

namespace velq::dsptest::legacy_grit
{
namespace
{

constexpr double rate = 96000.0;

LegacyGrit<double> configured(bool vintageOn = false)
{
    LegacyGrit<double> grit;
    grit.configure(rate);
    grit.setVintageShelf(vintageShelf(rate, vintageOn));
    return grit;
}

// The gain in dB is 0.4 * 18 * d: d = 1 gives 7.2 dB, a factor of about 2.29, and d = 0 gives
// exactly 1.
double driveGainFor(double d)
{
    return std::pow(10.0, 0.4 * 18.0 * d / 20.0);
}

std::vector<double> run(LegacyGrit<double>& grit, const std::vector<double>& input, double d)
{
    std::vector<double> out;
    for (double x : input)
        out.push_back(grit.process(x, d, driveGainFor(d)));
    return out;
}

TEST(LegacyGrit, NoDrivePassesTheInputUnchanged)
{
    auto grit = configured(true);
    for (double x : sine(0.9, 3000.0, rate, 2000))
        ASSERT_EQ(grit.process(x, 0.0, 1.0), x);
}

TEST(LegacyGrit, FullDriveSaturatesSymmetricallyAndBlocksDc)
{
    auto grit = configured();
    const auto out = run(grit, sine(1.0, 200.0, rate, 192000), 1.0);
    // The last 96000 samples are one second, 200 whole periods, so the sine itself adds nothing to
    // the mean.
    const std::vector<double> tail(out.begin() + 96000, out.end());
    const double fundamental = toneAmplitude(tail, 200.0, rate);
    // The tanh curve adds odd harmonics; the small shaper offset adds a little even ones.
    EXPECT_GT(toneAmplitude(tail, 600.0, rate) / fundamental, 0.01);
    double mean = 0.0;
    for (double y : tail)
        mean += y / double(tail.size());
    EXPECT_NEAR(mean, 0.0, 1e-3);
}

TEST(LegacyGrit, DriveRaisesTheLevelThroughTheDriveGain)
{
    auto gentle = configured();
    auto hard = configured();
    const auto input = sine(0.05, 1000.0, rate, 96000);
    const auto low = run(gentle, input, 0.1);
    const auto high = run(hard, input, 1.0);
    const std::vector<double> lowTail(low.begin() + 48000, low.end());
    const std::vector<double> highTail(high.begin() + 48000, high.end());
    // From d = 0.1 to 1 the drive gain alone rises by 6.48 dB, a factor of about 2.11.
    EXPECT_GT(toneAmplitude(highTail, 1000.0, rate), 2.0 * toneAmplitude(lowTail, 1000.0, rate));
}

TEST(LegacyGrit, HugeInputStaysFinite)
{
    auto grit = configured(true);
    for (double x : {1e6, -1e6, 1e8, -1e8, 0.0})
        EXPECT_TRUE(std::isfinite(grit.process(x, 1.0, driveGainFor(1.0)))) << x;
}

TEST(LegacyGrit, ResetRestoresTheInitialResponse)
{
    auto grit = configured(true);
    const auto input = sine(0.7, 100.0, rate, 3000);
    const auto first = run(grit, input, 0.6);
    grit.reset();
    EXPECT_EQ(run(grit, input, 0.6), first);
}

} // namespace
} // namespace velq::dsptest::legacy_grit
