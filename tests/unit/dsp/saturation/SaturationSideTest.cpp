/*
 * Tests one saturation side for its gains, ramps, auto gain, mix and extreme input, then the pair
 * form for silence. SideFixture holds a prepared side whose state persists between runs, so some
 * tests use a first run to settle or interrupt a ramp before the run they check. The parameterized
 * test drives two fixtures through processPair and follows them from rest, through signal, back to
 * rest. Ramps last 20 ms, which is 960 samples at 48 kHz, and several start indices and lengths
 * here depend on that number.
 */
#include "dsp/saturation/SaturationSide.h"
#include "support/BuildKind.h"
#include "unit/dsp/DspTestSupport.h"

#include <gtest/gtest.h>

namespace velq::dsptest::saturation_side
{
namespace
{

constexpr double hostRate = 48000.0;

// Sets a side up for one oversampling factor with the vintage setting off. The ramp length is
// counted in oversampled samples: 960 at 1x, 3840 at 4x. Tests that need other filters call
// designFilters again.
struct SideFixture
{
    explicit SideFixture(SaturationCharacter character, bool autoGain = true, int factor = 1)
    {
        side.prepare(hostRate, 0.02, autoGain);
        side.retime(int(std::floor(hostRate * factor * 0.02)));
        side.designFilters(hostRate * factor, false);
        side.setCharacter(character);
    }

    // Takes the signal by value and processes that copy in place, so the caller's input stays
    // available for comparison. Calling it again continues from the ramps and filter state the
    // last call left.
    std::vector<float> run(const SaturationSettings& settings, std::vector<float> signal)
    {
        side.setTargets(settings);
        side.process(signal.data(), int(signal.size()));
        return signal;
    }

    SaturationSide side;
};

std::vector<float> floats(const std::vector<double>& in)
{
    return {in.begin(), in.end()};
}

TEST(SaturationSide, WithoutDriveOrMixOnlyTheOutputTrimActs)
{
    // The first two settings have no drive, the last two no mix. Either is enough to take the
    // saturation out, whatever the other value is.
    for (auto character : {SaturationCharacter::cream, SaturationCharacter::grit})
        for (const auto& settings : {SaturationSettings{0.0f, 37.0f, 6.0f, true},
                                     SaturationSettings{0.0f, 100.0f, -4.0f, false},
                                     SaturationSettings{12.0f, 0.0f, 6.0f, true},
                                     SaturationSettings{18.0f, 0.0f, -16.0f, false}})
        {
            SideFixture fixture(character);
            fixture.run(settings, std::vector<float>(4096, 0.0f)); // let every ramp settle
            const auto input = floats(sine(0.8, 997.0, hostRate, 4096));
            const auto output = fixture.run(settings, input);
            const float gain = std::pow(10.0f, settings.outputTrimDb / 20.0f);
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_FLOAT_EQ(output[i], input[i] * gain) << i;
        }
}

TEST(SaturationSide, RampsLastTwentyMillisecondsAtAnyOversamplingFactor)
{
    for (int factor : {1, 4})
    {
        SideFixture fixture(SaturationCharacter::cream, true, factor);
        // With a constant input of 1 and no drive, the output traces the trim gain itself, so the
        // ramp can be read directly from the samples.
        const auto output = fixture.run({0.0f, 100.0f, 6.0f, true},
                                        std::vector<float>(size_t(8000 * factor), 1.0f));
        const float target = output.back();
        std::size_t reached = 0;
        // The search stops at the last sample at the latest, since target was read from there.
        // reached is an index, hence the + 1 below: index 959 means 960 samples.
        while (output[reached] != target)
            ++reached;
        EXPECT_EQ(reached + 1, std::size_t(960 * factor)) << factor << "x";
    }
}

TEST(SaturationSide, RetimingMidRampFinishesWithTheNewLength)
{
    SideFixture fixture(SaturationCharacter::grit);
    // 480 samples cover half of the 960-sample ramp, so the side is still gliding when retime is
    // called.
    auto first = fixture.run({0.0f, 100.0f, -6.0f, true}, std::vector<float>(480, 1.0f));
    const float halfway = first.back();
    fixture.side.retime(3840);
    const auto rest = fixture.run({0.0f, 100.0f, -6.0f, true}, std::vector<float>(8000, 1.0f));
    EXPECT_LT(rest.front(), halfway);
    // The new length counts in full from the start of this run: index 3838 is still short of the
    // target, and index 3839, the 3840th sample, is on it.
    EXPECT_NE(rest[3838], rest.back());
    EXPECT_EQ(rest[3839], rest.back());
}

TEST(SaturationSide, AutoGainScalesTheWetSignalByTheCharacterTable)
{
    const std::vector<std::pair<SaturationCharacter, double>> cases = {
        {SaturationCharacter::cream, 3.7172}, {SaturationCharacter::grit, -10.64683190501802}};
    for (const auto& [character, compensationDb] : cases)
    {
        SideFixture compensated(character, true);
        SideFixture plain(character, false);
        const SaturationSettings settings{18.0f, 100.0f, 0.0f, true};
        const SaturationSettings settingsOff{18.0f, 100.0f, 0.0f, false};
        const auto input = floats(sine(0.5, 220.0, hostRate, 9600));
        const auto withGain = compensated.run(settings, input);
        const auto without = plain.run(settingsOff, input);
        // Once the drive has settled the two differ by exactly the compensation.
        for (std::size_t i = 1000; i < input.size(); ++i)
        {
            // Near zero crossings the float ratio loses too much precision, so those samples are
            // left out. Elsewhere 3.7172 dB shows up as a ratio of about 1.534.
            if (std::abs(without[i]) > 1e-3f)
            {
                ASSERT_NEAR(toDb(withGain[i] / without[i]), compensationDb, 1e-4) << i;
            }
        }
    }
}

TEST(SaturationSide, FullMixReplacesAndHalfMixBlendsTheDrySignal)
{
    // Auto gain is off on both sides, so no compensation enters the blend and half mix is a plain
    // average: input 0.4 and wet 0.3 give 0.35.
    SideFixture wet(SaturationCharacter::cream, false);
    SideFixture half(SaturationCharacter::cream, false);
    const auto input = floats(sine(0.9, 150.0, hostRate, 4800));
    const auto fullyWet = wet.run({12.0f, 100.0f, 0.0f, false}, input);
    const auto blended = half.run({12.0f, 50.0f, 0.0f, false}, input);
    // Mix glides from 100 % to 50 % over the first 960 samples; afterwards it is halfway.
    for (std::size_t i = 1000; i < input.size(); ++i)
        ASSERT_NEAR(blended[i], 0.5f * (input[i] + fullyWet[i]), 1e-6f) << i;
}

TEST(SaturationSide, ExtremeInputStaysFiniteForBothCharacters)
{
    for (auto character : {SaturationCharacter::cream, SaturationCharacter::grit})
        for (int factor : {1, 2, 4, 8})
        {
            SideFixture fixture(character, true, factor);
            std::vector<float> input;
            // 1e-40 is a subnormal float. Each value is held for 300 samples, so the side meets
            // both constant stretches and huge jumps between them.
            for (float x : {1e6f, -1e6f, 0.0f, 1e-40f, -1e-40f, 1.0f, 1e8f})
                input.insert(input.end(), 300, x);
            for (float y : fixture.run({18.0f, 70.0f, 16.0f, true}, input))
                ASSERT_TRUE(std::isfinite(y));
        }
}

} // namespace
} // namespace velq::dsptest::saturation_side

namespace velq::dsptest::saturation_side
{
namespace
{
// The silence shortcut rests on this: at rest, the pair form turns silence into exact zeros
// and leaves every state at zero, at any drive and while the drive, mix and trim glide.
// After signal, the decayed tail is cleared and the side comes to rest again. One case per
// oversampling factor and vintage setting: each runs seconds of tails at that rate (the
// sanitizer build leaves out the slowest, 8x).
class SaturationSideAtRest : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P(SaturationSideAtRest, SilenceComesOutAsExactZerosAndAfterSignalTheSideComesToRest)
{
    using C = SaturationCharacter;
    const int factor = std::get<0>(GetParam());
    const bool vintage = std::get<1>(GetParam());
    for (const auto& characters :
         {std::array<C, 2>{C::cream, C::cream}, std::array<C, 2>{C::grit, C::grit},
          std::array<C, 2>{C::grit, C::cream}})
    {
        std::array<SideFixture, 2> sides{SideFixture(characters[0], true, factor),
                                         SideFixture(characters[1], false, factor)};
        for (auto& s : sides)
            s.side.designFilters(hostRate * factor, vintage);
        // One block is 512 host samples, about 10.7 ms, so 94 blocks make about one second. That
        // is the unit behind the limits 10 * 94 and 7 * 94 further down.
        const int block = 512 * factor;
        std::array<std::vector<float>, 2> samples;
        const auto runPair = [&](float amplitude)
        {
            for (std::size_t s = 0; s < 2; ++s)
            {
                samples[s] = floats(
                    sine(amplitude, 330.0 + 100.0 * s, hostRate * factor, (std::size_t)block));
            }
            SaturationSide::processPair(sides[0].side, sides[1].side, samples[0].data(),
                                        samples[1].data(), block);
        };
        const auto label = "factor " + std::to_string(factor) + ", vintage " +
                           std::to_string(vintage) + ", characters " +
                           std::to_string((int)characters[0]) + std::to_string((int)characters[1]);

        // The sides are not reset between settings, so each change glides from the previous values
        // while the input is silent.
        for (const auto& settings : {SaturationSettings{18.0f, 100.0f, 3.0f, true},
                                     SaturationSettings{1.5f, 60.0f, -6.0f, true},
                                     SaturationSettings{11.0f, 100.0f, 0.0f, false}})
        {
            for (auto& s : sides)
                s.side.setTargets(settings);
            for (int b = 0; b < 4; ++b) // through the whole 20 ms glide
            {
                runPair(0.0f);
                for (const auto& channel : samples)
                    for (float x : channel)
                        ASSERT_EQ(x, 0.0f) << label;
            }
            for (auto& s : sides)
                ASSERT_TRUE(s.side.isAtRest()) << label;
        }

        runPair(0.5f);
        EXPECT_FALSE(sides[0].side.isAtRest()) << label;
        int silentBlocks = 0;
        // The loop allows ten seconds, so it ends even if a side stays active; the stricter
        // seven-second limit is checked afterwards.
        while (!(sides[0].side.isAtRest() && sides[1].side.isAtRest()) && silentBlocks < 10 * 94)
        {
            runPair(0.0f);
            for (auto& s : sides)
                s.side.clearDecayedTail();
            ++silentBlocks;
        }
        // Grit's slowest section (1 Hz) needs about five seconds to fall below the
        // tail level, Cream's about one.
        EXPECT_LT(silentBlocks, 7 * 94) << label;
        runPair(0.0f);
        for (const auto& channel : samples)
            for (float x : channel)
                ASSERT_EQ(x, 0.0f) << label;
    }
}
// Combine pairs each factor with vintage off and on, which gives six cases when all three factors
// are kept.
INSTANTIATE_TEST_SUITE_P(
    FactorsAndVintage, SaturationSideAtRest,
    ::testing::Combine(::testing::ValuesIn(velq::test::casesForThisBuild({1, 2, 8}, 2)),
                       ::testing::Bool()));
} // namespace
} // namespace velq::dsptest::saturation_side
