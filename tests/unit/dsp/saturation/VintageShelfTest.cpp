#include "dsp/saturation/VintageShelf.h"
#include "unit/dsp/DspTestSupport.h"

#include <gtest/gtest.h>

namespace velq::dsptest::vintage_shelf
{
namespace
{

TEST(VintageShelf, OffIsFlatInBothPrecisions)
{
    for (double rate : {44100.0, 96000.0, 384000.0})
    {
        const auto d = vintageShelf(rate, false);
        const auto f = vintageShelfSinglePrecision(rate, false);
        for (double hz : {0.0, 1000.0, 13577.0, rate / 2.0})
        {
            EXPECT_NEAR(biquadMagnitude(d, hz, rate), 1.0, 1e-12);
            EXPECT_NEAR(biquadMagnitude(f, hz, rate), 1.0, 1e-5);
        }
    }
}

TEST(VintageShelf, OnLowersTheTopByTwoPointSevenFiveDb)
{
    // A cookbook high shelf reaches A^2 at Nyquist; A = 0.8534319960628006 is -2.75 dB.
    const double topDb = 40.0 * std::log10(0.8534319960628006);
    EXPECT_NEAR(topDb, -2.75, 0.005);
    for (double rate : {44100.0, 96000.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        const auto d = vintageShelf(rate, true);
        const auto f = vintageShelfSinglePrecision(rate, true);
        EXPECT_NEAR(toDb(biquadMagnitude(d, 0.0, rate)), 0.0, 1e-9);
        EXPECT_NEAR(toDb(biquadMagnitude(d, rate / 2.0, rate)), topDb, 1e-9);
        EXPECT_NEAR(toDb(biquadMagnitude(d, 100.0, rate)), 0.0, 0.01);
        // Half the shelf's gain near its corner frequency.
        EXPECT_NEAR(toDb(biquadMagnitude(d, 13577.0, rate)), topDb / 2.0, 0.3);
        for (double hz : {100.0, 5000.0, 13577.0, 20000.0})
            EXPECT_NEAR(toDb(biquadMagnitude(f, hz, rate)), toDb(biquadMagnitude(d, hz, rate)),
                        1e-3);
    }
}

TEST(VintageShelf, IsStableAtEveryRateTheSaturationMayRunAt)
{
    // Poles of 1 + a1/z + a2/z^2 lie inside the unit circle exactly when |a2| < 1 and
    // |a1| < 1 + a2. At 22.05 and 24 kHz without oversampling the 13577 Hz corner lies
    // above half the rate, where the design turned unstable, with the shelf on or off.
    const auto stable = [](double a1, double a2)
    { return std::abs(a2) < 1.0 && std::abs(a1) < 1.0 + a2; };
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 768000.0})
        for (bool on : {false, true})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, vintage " << on);
            const auto d = vintageShelf(rate, on);
            const auto f = vintageShelfSinglePrecision(rate, on);
            EXPECT_TRUE(stable(d.a1, d.a2)) << d.a1 << " " << d.a2;
            EXPECT_TRUE(stable(f.a1, f.a2)) << f.a1 << " " << f.a2;
            // The top end still comes down by the shelf's gain when on.
            EXPECT_NEAR(toDb(biquadMagnitude(d, rate / 2.0, rate)), on ? -2.75 : 0.0, 0.01);
        }
}

} // namespace
} // namespace velq::dsptest::vintage_shelf
