/*
 * Measures how far the fast saturation path strays from its reference. The first test sweeps the
 * scalar and two-lane math approximations against the standard library. The others build two
 * identical stages, run one through processPair and the other one side at a time through process,
 * and compare the outputs sample by sample in largestDifference. Cases cover matching and mixed
 * characters, idle sides, the oversampling factors 1, 2, 4 and 8, and the factory presets. Both
 * stages must receive the same settings before each block, because the sides carry ramps and
 * filter state from one block to the next.
 */
#include "dsp/saturation/SaturationSide.h"
#include "dsp/simd/FastMath.h"
#include "presets/VelqPresetManager.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The real-time path runs both sides of the saturation stage together (Double2 lanes) with
// approximated exp, log and tanh; SaturationSide::process is the double-precision reference
// with the standard library. The two must agree to far below what a float sample can show:
// the largest difference allowed on music-like signals is 1e-5 (-100 dBFS).
namespace velq::dsptest::saturation_pair
{
namespace
{
constexpr double hostRate = 48000.0;
constexpr float tolerance = 1.0e-5f;

TEST(FastMath, ApproximationsStayWithinTheirProvenBounds)
{
    double worstExp = 0.0, worstLog = 0.0, worstTanh = 0.0;
    // exp is judged by relative error, since its values span hundreds of decades over this range.
    // x and -x share one register, so reading lane 1 checks exp(-x) and also that the lanes do not
    // mix.
    for (double x = -700.0; x <= 700.0; x += 0.0137)
    {
        const double lanes = fastmath::exp(Double2::of(x, -x)).lane(1);
        worstExp = std::max(worstExp, std::abs(fastmath::exp(x) / std::exp(x) - 1.0));
        worstExp = std::max(worstExp, std::abs(lanes / std::exp(-x) - 1.0));
    }
    // Multiplying by 1.0137 spaces the points evenly in log x across 600 decades. Dividing by
    // max(1, |log x|) makes the error relative for large logarithms and absolute where the
    // logarithm is small, so nothing is divided by a value near zero.
    for (double x = 1.0e-300; x < 1.0e300; x *= 1.0137)
        worstLog = std::max(worstLog, std::abs(fastmath::log(Double2(x)).lane(0) - std::log(x)) /
                                          std::max(1.0, std::abs(std::log(x))));
    // A finer sweep around 1, where log crosses zero, uses the plain absolute error.
    for (double x = 0.5; x < 2.0; x += 1.0e-5)
        worstLog = std::max(worstLog, std::abs(fastmath::log(x) - std::log(x)));
    for (double x = -25.0; x <= 25.0; x += 1.0e-4)
        worstTanh = std::max(worstTanh, std::abs(fastmath::tanh(x) - std::tanh(x)));
    double worstInverseSqrt = 0.0;
    // The product with sqrt(x) would be exactly 1 for a perfect result, so its distance from 1 is
    // the relative error.
    for (double x = 1.0; x < 1.0e30; x *= 1.00137)
        worstInverseSqrt =
            std::max(worstInverseSqrt,
                     std::abs(fastmath::inverseSqrt(Double2(x)).lane(1) * std::sqrt(x) - 1.0));
    EXPECT_LT(worstInverseSqrt, 1.0e-13);
    EXPECT_LT(worstExp, 4.0e-13);
    EXPECT_LT(worstLog, 1.0e-15);
    EXPECT_LT(worstTanh, 2.0e-13);

    // Out of range arguments saturate instead of producing Inf or NaN.
    EXPECT_TRUE(std::isfinite(fastmath::exp(1.0e6)));
    EXPECT_EQ(fastmath::exp(-1.0e6) < 1.0e-300, true);
    EXPECT_TRUE(std::isfinite(fastmath::log(0.0)));
    EXPECT_EQ(fastmath::tanh(-1.0e6), -1.0);
}

/** Two partials with a slow swell, a transient every 100 ms and some noise: peaks near
    -3 dBFS and quiet passages, like the upsampled audio the stage sees. */
std::vector<float> musicLike(int numSamples, double rate, int seed)
{
    // The fixed seed makes the noise repeatable between runs. It also shifts the swell and sets
    // the sign of the transient: -0.3 for seed 1, 0.4 for seed 2.
    std::mt19937 random((unsigned)seed);
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<float> out((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / rate;
        const double swell = 0.5 + 0.45 * std::sin(2.0 * 3.14159265 * 0.7 * t + seed);
        const double hit = std::exp(-40.0 * std::fmod(t, 0.1)) * (seed % 2 == 0 ? 0.4 : -0.3);
        out[(size_t)i] = (float)(swell * (0.3 * std::sin(2.0 * 3.14159265 * 82.4 * t) +
                                          0.15 * std::sin(2.0 * 3.14159265 * 1318.5 * t + seed)) +
                                 hit + noise(random));
    }
    return out;
}

/** Both sides with their settings, ready at the rate of an oversampling factor. */
struct Stage
{
    Stage(int factor, bool vintage, std::array<SaturationCharacter, 2> characters, bool autoGain)
    {
        for (size_t s = 0; s < 2; ++s)
        {
            // prepare is given the host rate, while ramp length and filters follow the oversampled
            // rate: at 4x the ramp is 48000 * 4 * 0.02 = 3840 samples, so it still lasts 20 ms.
            sides[s].prepare(hostRate, 0.02, autoGain);
            sides[s].retime((int)std::floor(hostRate * factor * 0.02));
            sides[s].designFilters(hostRate * factor, vintage);
            sides[s].setCharacter(characters[s]);
        }
    }
    std::array<SaturationSide, 2> sides;
};

struct Case
{
    int factor;
    bool vintage;
    bool autoGain;
    std::array<SaturationCharacter, 2> characters;
    std::array<SaturationSettings, 2> settings;
};

/** Runs the same case through both forms in blocks (with a change of settings halfway, so
    ramps are compared too) and returns the largest difference. */
float largestDifference(const Case& c, std::array<SaturationSettings, 2> later)
{
    Stage fast(c.factor, c.vintage, c.characters, c.autoGain);
    Stage reference(c.factor, c.vintage, c.characters, c.autoGain);
    const double rate = hostRate * c.factor;
    const int length = (int)(0.5 * rate);
    // Blocks scale with the factor, so a full one covers 512 host samples. Half a second is 24000
    // host samples, which leaves a last block of 448 for the min below.
    const int block = 512 * c.factor;
    std::array<std::vector<float>, 2> fastOut{musicLike(length, rate, 1),
                                              musicLike(length, rate, 2)};
    auto referenceOut = fastOut;

    float worst = 0.0f;
    for (int start = 0; start < length; start += block)
    {
        // The change lands on a block boundary: the first block starting at or after the midpoint.
        // At 1x that is sample 12288, not 12000.
        const auto& settings = start < length / 2 ? c.settings : later;
        const int n = std::min(block, length - start);
        for (size_t s = 0; s < 2; ++s)
        {
            fast.sides[s].setTargets(settings[s]);
            reference.sides[s].setTargets(settings[s]);
            reference.sides[s].process(referenceOut[s].data() + start, n);
        }
        SaturationSide::processPair(fast.sides[0], fast.sides[1], fastOut[0].data() + start,
                                    fastOut[1].data() + start, n);
    }
    for (size_t s = 0; s < 2; ++s)
        for (int i = 0; i < length; ++i)
        {
            // std::max(worst, NaN) returns worst, so a NaN would vanish from the result. This
            // check catches it.
            EXPECT_TRUE(std::isfinite(fastOut[s][(size_t)i]));
            worst = std::max(worst, std::abs(fastOut[s][(size_t)i] - referenceOut[s][(size_t)i]));
        }
    return worst;
}

TEST(SaturationPair, MatchesTheReferenceForBothCharactersAtEveryOversamplingChoice)
{
    using C = SaturationCharacter;
    for (int factor : {1, 2, 4, 8})
        for (C character : {C::cream, C::grit})
            for (float drive : {2.0f, 6.0f, 12.0f, 18.0f})
            {
                // Drives 12 and 18 also turn the vintage setting on. The second side runs at half
                // the drive, with its own mix and trim, so settings swapped between the lanes
                // would show up.
                const Case c{factor,
                             drive > 10.0f,
                             true,
                             {character, character},
                             {SaturationSettings{drive, 100.0f, 0.0f, true},
                              SaturationSettings{drive * 0.5f, 70.0f, -3.0f, true}}};
                // Halfway: the drive falls to 0 on one side and rises on the other.
                const std::array<SaturationSettings, 2> later{
                    SaturationSettings{0.0f, 100.0f, 2.0f, true},
                    SaturationSettings{18.0f, 40.0f, 0.0f, true}};
                EXPECT_LT(largestDifference(c, later), tolerance)
                    << "factor " << factor << ", character " << (int)character << ", drive "
                    << drive;
            }
}

// Mixed characters and idle sides take the other fast form: each active side alone, with
// neighbouring samples sharing a register where no filter is in the way.
TEST(SaturationPair, MatchesTheReferenceWithMixedCharactersAndIdleSides)
{
    using C = SaturationCharacter;
    using S = SaturationSettings;
    // idleSecond has no drive on its second side, and noMixFirst has no mix on its first. Run in
    // that order, the first side goes idle after the midpoint while the second starts working.
    const std::array<S, 2> idleSecond{S{9.0f, 100.0f, 0.0f, true}, S{0.0f, 100.0f, 4.0f, true}};
    const std::array<S, 2> noMixFirst{S{9.0f, 0.0f, 0.0f, false}, S{15.0f, 60.0f, 0.0f, false}};
    const std::array<S, 2> hard{S{18.0f, 100.0f, 0.0f, true}, S{3.0f, 100.0f, -2.0f, true}};
    const std::array<S, 2> gentle{S{1.0f, 80.0f, 0.0f, true}, S{12.0f, 100.0f, 0.0f, true}};
    for (int factor : {1, 2, 4, 8})
        for (const auto& characters : {std::array<C, 2>{C::cream, C::grit},
                                       {C::grit, C::cream},
                                       {C::grit, C::grit},
                                       {C::cream, C::cream}})
        {
            // On at 4x and 8x, off at 1x and 2x. The second call below inverts it, so each factor
            // runs with both settings.
            const bool vintage = factor % 4 == 0;
            EXPECT_LT(
                largestDifference({factor, vintage, false, characters, idleSecond}, noMixFirst),
                tolerance)
                << factor << "x, " << (int)characters[0] << (int)characters[1];
            EXPECT_LT(largestDifference({factor, !vintage, true, characters, hard}, gentle),
                      tolerance)
                << factor << "x, " << (int)characters[0] << (int)characters[1];
        }
}

TEST(SaturationPair, MatchesTheReferenceForEveryFactoryPreset)
{
    auto processor = velq::test::makePrepared();
    VelqPresetManager presets(processor->apvts,
                              juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("velq-no-user-presets"));
    const auto value = [&](const juce::String& id)
    { return velq::test::getParameter(*processor, id); };
    for (int index = 0; index < presets.getFactoryCount(); ++index)
    {
        ASSERT_TRUE(presets.applyPreset(index));
        const bool linked = value("satLink") > 0.5f;
        Case c{};
        c.vintage = value("vintage") > 0.5f;
        c.autoGain = value("autoGain") > 0.5f;
        for (int s = 0; s < 2; ++s)
        {
            const juce::String own = s == 0 ? "a" : "b";
            // When linked, both sides take drive, mix and trim from side a, but each keeps its own
            // character type.
            const juce::String source = linked ? "a" : own;
            c.characters[(size_t)s] = value(own + "SatType") > 0.5f ? SaturationCharacter::grit
                                                                    : SaturationCharacter::cream;
            c.settings[(size_t)s] = {value(source + "Drive"), value(source + "Mix"),
                                     value(source + "OutputTrim"), c.autoGain};
        }
        for (int factor : {1, 2, 4, 8})
        {
            c.factor = factor;
            // Passing the same settings for both halves means nothing changes midway, so the
            // preset is compared as it stands.
            EXPECT_LT(largestDifference(c, c.settings), tolerance)
                << presets.getPresets()[index].name << " at " << factor << "x";
        }
    }
}
} // namespace
} // namespace velq::dsptest::saturation_pair
