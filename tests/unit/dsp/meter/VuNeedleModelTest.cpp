/*
 * Feeds synthetic audio to the needle model and compares its position with the closed-form motion
 * of a damped second-order movement. The audio side announces host blocks and feeds samples, which
 * moves the live position; the display side calls read, which carries the published position on by
 * the clock. Most tests replace that clock with a global set by hand, so gaps between blocks need
 * no waiting. The last test races both sides on real threads.
 */
#include "dsp/meter/VuNeedleModel.h"
#include "unit/dsp/DspTestSupport.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace velq::dsptest::vu_needle_model
{
namespace
{

// Tests drive the needle's clock by hand.
double fakeNow = 0.0;
// The model is given this function's address, so a new fakeNow takes effect at its next clock
// call. Times are in seconds.
double fakeClock()
{
    return fakeNow;
}

// Decay rate and damped frequency of the movement (natural frequency 13.512 rad/s,
// damping ratio 0.8127).
constexpr double decay = 10.981360858709374;
// With natural frequency w and damping ratio z, decay is z * w and this is w * sqrt(1 - z * z).
constexpr double damped = 7.872832704200884;

// Closed-form unit-step response of x'' + 2a x' + w^2 x = w^2 u.
double stepResponse(double t)
{
    // Starts at 0 with no velocity, as the needle does after a reset.
    return 1.0 -
           std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

// The level whose rectified mean drives the needle to exactly 1.0 (0 VU).
const double zeroVuRectifiedMean = 1.0 / (1.1107207345395915 * 7.943282347242816);
// The peak is 0.178, and a sine's rectified mean is 2 / pi of its peak, 0.1133: the same level as
// zeroVuRectifiedMean.
const double zeroVuSineAmplitude = std::sqrt(2.0) * std::pow(10.0, -18.0 / 20.0);

class VuNeedle : public testing::Test
{
protected:
    void SetUp() override
    {
        fakeNow = 0.0;
        needle.reset(48000.0, 480);
    }

    // Feeds a signal in blocks, recording the live position after each block.
    template <typename Signal>
    std::vector<double> feedBlocks(Signal&& sampleAt, double rate, int blockSize, int blocks,
                                   bool silent = false)
    {
        std::vector<float> block(static_cast<std::size_t>(blockSize));
        std::vector<double> trace;
        for (int b = 0; b < blocks; ++b)
        {
            // Signal time comes from the running sample count, so consecutive calls continue the
            // signal without a break, provided the rate stays the same.
            for (int i = 0; i < blockSize; ++i)
                block[std::size_t(i)] = float(sampleAt(double(samplesFed++) / rate));
            needle.feed(block.data(), blockSize, rate, silent);
            trace.push_back(needle.livePosition());
        }
        return trace;
    }

    VuNeedleModel needle{&fakeClock};
    long samplesFed = 0;
};

TEST_F(VuNeedle, StepResponseOvershootsSlightlyAndSettlesInThreeHundredMilliseconds)
{
    // One-tick blocks at 48 kHz: the trace holds the needle at the end of every tick.
    const auto trace = feedBlocks([](double) { return zeroVuRectifiedMean; }, 48000.0, 48, 1000);
    double peak = 0.0;
    for (std::size_t tick = 0; tick < trace.size(); ++tick)
    {
        // The position is taken after the block, so entry 0 belongs to 1 ms.
        const double t = double(tick + 1) * 0.001;
        ASSERT_NEAR(trace[tick], stepResponse(t), 1e-6) << "tick " << tick;
        peak = std::max(peak, trace[tick]);
    }
    // The first peak comes at pi / damped, about 0.4 s, and exceeds the target by exp(-decay * pi
    // / damped) = 0.0125.
    EXPECT_NEAR(peak - 1.0, 0.0125, 0.0005);
    EXPECT_GE(trace[299], 0.99);
    EXPECT_LT(trace[200], 0.99);
}

TEST_F(VuNeedle, MinusEighteenDbfsRmsSineReadsZeroVu)
{
    for (double hz : {1000.0, 100.0, 40.0})
    {
        SetUp();
        const auto trace =
            feedBlocks([hz](double t) { return zeroVuSineAmplitude * std::sin(2.0 * pi * hz * t); },
                       48000.0, 48, 3000);
        double low = 10.0;
        double high = 0.0;
        // The first two seconds are left out as settling. The last second holds whole cycles of
        // all three tones, so low and high cover the full ripple, which is larger for slow tones.
        for (std::size_t i = 2000; i < trace.size(); ++i)
        {
            low = std::min(low, trace[i]);
            high = std::max(high, trace[i]);
        }
        const double ripple = hz >= 1000.0 ? 0.002 : 0.03;
        SCOPED_TRACE(hz);
        EXPECT_NEAR((low + high) / 2.0, 1.0, 0.005);
        EXPECT_LT(high - low, ripple);
    }
}

TEST_F(VuNeedle, SameAudioMovesTheNeedleAlikeAtAnyRate)
{
    // A 1 kHz burst from 0.1 s to 0.4 s, then silence; positions every 10 ms.
    const auto burst = [](double t)
    { return (t >= 0.1 && t < 0.4) ? 0.3 * std::sin(2.0 * pi * 1000.0 * t) : 0.0; };
    const auto traceAt = [&](double rate)
    {
        SetUp();
        // The burst sits at fixed times, so the sample count must restart with each rate; SetUp
        // resets only the clock and the needle.
        samplesFed = 0;
        return feedBlocks(burst, rate, int(std::lround(rate / 100.0)), 80);
    };
    const auto reference = traceAt(384000.0); // 48 kHz with 8x oversampling
    // The largest move in a 10 ms block divided by 10 is about one 1 ms tick of travel, the
    // tolerance for rates whose ticks do not line up with the samples.
    double oneTick = 0.0;
    for (std::size_t i = 1; i < reference.size(); ++i)
        oneTick = std::max(oneTick, std::abs(reference[i] - reference[i - 1]) / 10.0);

    for (double rate : {44100.0, 96000.0})
    {
        const auto trace = traceAt(rate);
        for (std::size_t i = 0; i < trace.size(); ++i)
            EXPECT_NEAR(trace[i], reference[i], oneTick) << rate << " Hz, block " << i;
    }
}

TEST_F(VuNeedle, SilentFeedingBringsTheNeedleExactlyToRest)
{
    feedBlocks([](double) { return 0.5; }, 48000.0, 480, 100);
    ASSERT_GT(needle.read(), 1.0f);
    // The samples are still loud, so only the silent flag can bring the needle down. Three seconds
    // of decay leave a tiny remainder in theory; the exact zeros below require the model to finish
    // at rest.
    feedBlocks([](double) { return 0.5; }, 48000.0, 480, 300, true);
    EXPECT_EQ(needle.livePosition(), 0.0);
    EXPECT_EQ(needle.read(), 0.0f);
}

TEST_F(VuNeedle, NonFiniteSamplesContributeNothing)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 0.0f};
    // 4000 samples are about 83 ms, many ticks, so one bad value let through would show in the
    // position.
    for (int i = 0; i < 1000; ++i)
        needle.feed(bad, 4, 48000.0, false);
    EXPECT_EQ(needle.livePosition(), 0.0);
    EXPECT_EQ(needle.read(), 0.0f);
}

TEST_F(VuNeedle, IgnoresFeedsWithoutAUsableRate)
{
    const float loud[] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()})
        needle.feed(loud, 4, rate, false);
    // Here the rate is good but there are no samples, which must not move the needle either.
    needle.feed(loud, 0, 48000.0, false);
    EXPECT_EQ(needle.livePosition(), 0.0);
}

TEST_F(VuNeedle, ReaderExtrapolatesTheFreeResponseAfterTheDisplayOffset)
{
    fakeNow = 10.0;
    needle.beginHostBlock(480, 48000.0, false);
    feedBlocks([](double) { return zeroVuRectifiedMean; }, 48000.0, 480, 100);
    const float published = needle.read();
    ASSERT_NEAR(published, 1.0, 0.02);

    // At the first block after a gap the display lags 0.1 s behind the publication.
    fakeNow = 10.05;
    EXPECT_EQ(needle.read(), published);
    // The 0.1 s lag has passed and the needle has fallen freely for 0.2 s, which leaves about
    // 0.155 of p by the formula below.
    fakeNow = 10.1 + 0.2;
    const double p = needle.livePosition();
    EXPECT_LT(needle.read(), published);
    EXPECT_GT(needle.read(), 0.0f);
    EXPECT_NEAR(needle.read(),
                p * std::exp(-decay * 0.2) *
                    (std::cos(damped * 0.2) + decay / damped * std::sin(damped * 0.2)),
                0.01);
    // The formula would still give something around 1e-22 here, but the reader must show exactly
    // 0.
    fakeNow = 10.1 + 4.5;
    EXPECT_EQ(needle.read(), 0.0f);
}

TEST_F(VuNeedle, BlockTimeKeepingCatchesUpWithTheReaderWithoutAJump)
{
    fakeNow = 1.0;
    needle.beginHostBlock(480, 48000.0, false);
    feedBlocks([](double) { return zeroVuRectifiedMean; }, 48000.0, 480, 100);

    // Transport stops for a moment: the reader lets the needle fall; when blocks resume
    // the audio thread starts from where the reader is.
    fakeNow = 1.25;
    // Must be read before the next host block begins, as that block moves the model to this
    // position. After the 0.1 s lag, 0.15 s of fall leaves roughly a third of the deflection.
    const float shown = needle.read();
    ASSERT_LT(shown, 0.9f);
    needle.beginHostBlock(480, 48000.0, false);
    EXPECT_NEAR(needle.livePosition(), shown, 1e-6);
    EXPECT_NEAR(needle.read(), shown, 1e-6);
}

TEST_F(VuNeedle, OfflineRenderingShowsThePublishedPositionWithoutExtrapolation)
{
    needle.beginHostBlock(512, 48000.0, true);
    feedBlocks([](double) { return zeroVuRectifiedMean; }, 48000.0, 512, 50);
    const float published = needle.read();
    // With the offline flag off, a gap this long would read 0, as the extrapolation test shows
    // after a few seconds.
    fakeNow = 1000.0;
    EXPECT_EQ(needle.read(), published);
}

/** The same model, raced by reader threads. */
class VuNeedleThreads : public VuNeedle
{
};

TEST_F(VuNeedleThreads, RacingReaderAlwaysSeesAFiniteNonNegativeValue)
{
    std::atomic<bool> done{false};
    std::atomic<long> bad{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                // fakeNow is a plain double, so nothing may write to it while this thread runs.
                // This needle's clock therefore stands still; the second needle below uses the
                // default clock instead.
                const float v = needle.read();
                if (!std::isfinite(v) || v < 0.0f)
                    ++bad;
            }
        });
    VuNeedleModel realClockNeedle;
    realClockNeedle.reset(48000.0, 64);
    std::thread realReader(
        [&]
        {
            while (!done.load())
            {
                const float v = realClockNeedle.read();
                if (!std::isfinite(v) || v < 0.0f)
                    ++bad;
            }
        });
    std::vector<float> block(64);
    for (int b = 0; b < 20000; ++b)
    {
        // The amplitude cycles from 0 to 6, so the readers meet silence, normal levels and heavy
        // overload.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = float(std::sin(0.01 * double(b * 64 + long(i))) * (b % 7));
        needle.beginHostBlock(64, 48000.0, false);
        needle.feed(block.data(), 64, 48000.0, b % 5 == 0);
        realClockNeedle.beginHostBlock(64, 48000.0, false);
        realClockNeedle.feed(block.data(), 64, 48000.0, false);
    }
    // Both readers loop until this is set and use locals of this test by reference, so they must
    // be joined before it returns.
    done = true;
    reader.join();
    realReader.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
} // namespace velq::dsptest::vu_needle_model
