/*
 * Checks the digital shelf design against an analogue shelf written out separately here, so an
 * error in the design's own formula cannot hide in the expected value. Each nominal corner is
 * first limited for the sample rate, then designed, and the coefficients are evaluated on the unit
 * circle. Further tests pin exact transparency at 0 dB, the breadth of the slope, the corner
 * limits and the end gains of the analogue magnitude.
 */
#include "dsp/eq/BaxandallShelf.h"
#include "unit/dsp/DspTestSupport.h"

#include <array>
#include <complex>
#include <gtest/gtest.h>

namespace velq::dsptest::baxandall_shelf
{
namespace
{

constexpr std::array<double, 8> lowCornersHz = {74, 84, 98, 116, 131, 166, 230, 361};
constexpr std::array<double, 8> highCornersHz = {1600, 1800, 2100, 2500, 3400, 4800, 7100, 18000};
constexpr std::array<double, 4> rates = {32000.0, 44100.0, 48000.0, 96000.0};

// The analogue shelves written as transfer functions in s (normalised to the corner),
// evaluated on the imaginary axis, independent of the magnitude formula of the design.
double analogueShelfDb(ShelfType type, double gainDb, double frequency, double corner)
{
    // Dividing by 40 makes A the square root of the shelf gain: 6 dB gives A = 1.413 and A * A =
    // 1.995.
    const double A = std::pow(10.0, gainDb / 40.0);
    // The widened float is not quite the double 0.38, and the comparisons go down to 1e-9 dB.
    const double q = double(0.38f);
    const std::complex<double> s(0.0, frequency / corner);
    const auto lowShelfOf = [&](double amp)
    {
        // At s = 0 this is A * A, the full shelf gain; for large s the squared terms dominate and
        // it tends to 1.
        return amp * (s * s + std::sqrt(amp) / q * s + amp) /
               (amp * s * s + std::sqrt(amp) / q * s + 1.0);
    };
    // Dividing the full gain by the low shelf mirrors it: 1 at 0 Hz, rising to A * A.
    const auto h = type == ShelfType::low ? lowShelfOf(A) : A * A / lowShelfOf(A);
    return toDb(std::abs(h));
}

struct ShelfCase
{
    ShelfType type;
    double cornerHz;
};

std::vector<ShelfCase> allShelves()
{
    std::vector<ShelfCase> cases;
    for (double f : lowCornersHz)
        cases.push_back({ShelfType::low, f});
    for (double f : highCornersHz)
        cases.push_back({ShelfType::high, f});
    return cases;
}

TEST(BaxandallShelf, ZeroGainIsExactlyTransparentInSinglePrecision)
{
    for (double rate : rates)
        for (const auto& shelf : allShelves())
        {
            const double corner = baxandallCornerHz(shelf.cornerHz, rate);
            const auto c =
                convertCoefficients<float>(designBaxandallShelf(shelf.type, 0.0, corner, rate));
            SCOPED_TRACE(testing::Message() << shelf.cornerHz << " Hz at " << rate);
            // With b0 = 1 and the other pairs equal, numerator and denominator cancel. Equality is
            // exact because it must survive the conversion to float.
            EXPECT_EQ(c.b0, 1.0f);
            EXPECT_EQ(c.b1, c.a1);
            EXPECT_EQ(c.b2, c.a2);
        }
}

TEST(BaxandallShelf, MatchesTheAnalogueShelfAtZeroNyquistAndTheMatchingFrequency)
{
    for (double rate : rates)
        for (double gainDb : {-6.0, -2.5, 3.3, 6.0})
            for (const auto& shelf : allShelves())
            {
                const double corner = baxandallCornerHz(shelf.cornerHz, rate);
                const auto c = designBaxandallShelf(shelf.type, gainDb, corner, rate);
                const double fc = std::min(corner, 0.95 * rate / 2.0);
                // At 48 kHz the 74 Hz shelf is matched at 74 Hz, but the 7100 Hz and 18 kHz ones
                // are compared at 7100 and 8000 Hz.
                const double matching = std::min(rate / 6.0, fc);
                SCOPED_TRACE(testing::Message()
                             << shelf.cornerHz << " Hz, " << gainDb << " dB at " << rate);
                for (double f : {0.0, rate / 2.0, matching})
                    EXPECT_NEAR(toDb(biquadMagnitude(c, f, rate)),
                                analogueShelfDb(shelf.type, gainDb, f, fc), 1e-9)
                        << "at " << f << " Hz";
            }
}

TEST(BaxandallShelf, LowShelfAt74HzRisesSixDbWithAGentleSlope)
{
    const double rate = 48000.0;
    const auto c = designBaxandallShelf(ShelfType::low, 6.0, 74.0, rate);
    EXPECT_NEAR(toDb(biquadMagnitude(c, 0.0, rate)), 6.0, 1e-9);
    EXPECT_NEAR(toDb(biquadMagnitude(c, 2000.0, rate)), 0.0, 0.05);

    // Monotonic fall, and the middle of the transition (from 5.4 dB down to 0.6 dB)
    // spreads over more than three octaves: a broad Baxandall curve, not a steep shelf.
    double previous = 7.0;
    // The edges are named by level, not by frequency: upperEdge is the last frequency above 5.4 dB
    // (90 % of the gain), lowerEdge the last above 0.6 dB (10 %), so lowerEdge is the higher
    // frequency.
    double upperEdge = 0.0;
    double lowerEdge = 0.0;
    for (double f = 1.0; f < 20000.0; f *= 1.01)
    {
        const double db = toDb(biquadMagnitude(c, f, rate));
        EXPECT_LE(db, previous + 1e-12);
        previous = db;
        if (db > 5.4)
            upperEdge = f;
        if (db > 0.6)
            lowerEdge = f;
    }
    EXPECT_GT(std::log2(lowerEdge / upperEdge), 3.0);
}

TEST(BaxandallShelf, CornerIsLimitedByTheProcessingRate)
{
    EXPECT_DOUBLE_EQ(baxandallCornerHz(18000.0, 44100.0), 18000.0);
    // 13440 is 0.42 of 32000. The same share of 44100 is 18522, above 18000, so the corner one
    // line up stays as it is.
    EXPECT_DOUBLE_EQ(baxandallCornerHz(18000.0, 32000.0), 13440.0);
    EXPECT_DOUBLE_EQ(baxandallCornerHz(5.0, 48000.0), 10.0);
    EXPECT_DOUBLE_EQ(baxandallCornerHz(74.0, 48000.0), 74.0);

    // At 44.1 kHz the 18 kHz corner is matched at fs / 6 = 7350 Hz.
    const auto c = designBaxandallShelf(ShelfType::high, 6.0, 18000.0, 44100.0);
    EXPECT_NEAR(toDb(biquadMagnitude(c, 7350.0, 44100.0)),
                analogueShelfDb(ShelfType::high, 6.0, 7350.0, 18000.0), 1e-9);
}

TEST(BaxandallShelf, AnalogueMagnitudeEndsAtTheShelfGains)
{
    const double A = std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(baxandallAnalogMagnitude(ShelfType::low, A, 0.0), 2.0);
    // The far end is only approached, so it gets a tolerance where the value at 0 is exact to
    // rounding.
    EXPECT_NEAR(baxandallAnalogMagnitude(ShelfType::low, A, 1e12), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(baxandallAnalogMagnitude(ShelfType::high, A, 0.0), 1.0);
    EXPECT_NEAR(baxandallAnalogMagnitude(ShelfType::high, A, 1e12), 2.0, 1e-6);
}

} // namespace
} // namespace velq::dsptest::baxandall_shelf
