/*
 * Runs signals through a complete VelqAudioProcessor and checks the audio and the meter readings
 * that come back: shelves, saturation, side linking, parameter ramps, needle motion and survival
 * of broken input. Most processors come from preparedWith or preparedForMetering, which apply the
 * parameters before prepareToPlay; process then feeds them block by block. Filters, ramps and
 * needles keep their state from one process call to the next, so several tests play silence or a
 * steady level first and judge only the following signal. Expected results come from formulas,
 * from a second run or from the input itself.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <thread>

namespace velq::dsptest::processor_signal_path
{
namespace
{
using velq::test::makeConstant;
using velq::test::makeNoise;
using velq::test::makeSine;
using velq::test::process;
using velq::test::setParameter;
using velq::test::StereoSignal;

constexpr double pi = 3.141592653589793238462643383279502884;
// A sine's RMS is its peak divided by the square root of two, so this peak of about 0.178 has an
// RMS of 0.126, or -18 dBFS, where the needle reads 1.0.
const float zeroVuSineAmplitude = (float)(std::sqrt(2.0) * std::pow(10.0, -18.0 / 20.0));

struct Setting
{
    const char* id;
    float value;
};

/** A processor with its parameters set before prepare, so nothing fades or ramps in. */
std::unique_ptr<VelqAudioProcessor> preparedWith(std::initializer_list<Setting> settings,
                                                 double rate = 48000.0, int blockSize = 512,
                                                 bool offline = false)
{
    auto processor = std::make_unique<VelqAudioProcessor>();
    // Both oversampling choices start at 0. The caller's settings follow, so a test can override
    // them, as the metering tests do with osRender.
    setParameter(*processor, "osRealtime", 0.0f);
    setParameter(*processor, "osRender", 0.0f);
    for (const auto& s : settings)
        setParameter(*processor, s.id, s.value);
    processor->setNonRealtime(offline);
    processor->setPlayConfigDetails(2, 2, rate, blockSize);
    processor->prepareToPlay(rate, blockSize);
    return processor;
}

/** Offline rendering shows the needle as published, without the display's extrapolation,
    so meter readings do not depend on how fast the test runs. */
std::unique_ptr<VelqAudioProcessor> preparedForMetering(std::initializer_list<Setting> settings,
                                                        double rate = 48000.0, int blockSize = 512)
{
    return preparedWith(settings, rate, blockSize, true);
}

double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

/** |sum h[n] e^{-jwn}|: the magnitude of an impulse response's spectrum at one frequency. */
double spectrumDb(const std::vector<float>& response, double frequency, double rate)
{
    // At 0 Hz each factor is 1 and the sum is that of the plain samples; at half the rate the
    // factors alternate between 1 and -1. The response must have decayed by its last sample, since
    // whatever is cut off is missing from the sum.
    std::complex<double> sum;
    for (std::size_t n = 0; n < response.size(); ++n)
        sum += (double)response[n] * std::polar(1.0, -2.0 * pi * frequency * (double)n / rate);
    return toDb(std::abs(sum));
}

/** The analogue Baxandall shelf (pole quality 0.38) as a transfer function in s. */
double analogueShelfDb(bool lowShelf, double gainDb, double frequency, double corner)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double q = (double)0.38f;
    const std::complex<double> s(0.0, frequency / corner);
    // The low shelf tends to A squared at 0 Hz and to 1 far above the corner; dividing A squared
    // by it swaps the two ends and gives the high shelf. At the corner both have half the
    // decibels, 3 dB for a 6 dB shelf.
    const auto low =
        A * (s * s + std::sqrt(A) / q * s + A) / (A * s * s + std::sqrt(A) / q * s + 1.0);
    return toDb(std::abs(lowShelf ? low : A * A / low));
}

double rms(const std::vector<float>& x, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += (double)x[i] * x[i];
    return std::sqrt(sum / (double)(x.size() - from));
}

// Compares the float vectors without tolerance, so a gain slightly off 1.0 or a single sample of
// delay fails. An idle saturation stage has to be as transparent as a bypassed one.
TEST(ProcessorEq, DefaultPathWithoutOversamplingIsBitTransparent)
{
    for (float satBypass : {0.0f, 1.0f})
    {
        auto processor = preparedWith({{"satBypass", satBypass}});
        const auto input = makeNoise(8192, 0.9f);
        const auto output = process(*processor, input, 512);
        EXPECT_EQ(output.left, input.left);
        EXPECT_EQ(output.right, input.right);
    }
}

// frequencyIndex selects the corner in the parameter's list, tableHz names it in failure messages,
// and expectedCorner is where the shelf should sit after the limit of 0.42 times the rate.
struct ShelfCase
{
    bool lowShelf;
    float gainDb;
    int frequencyIndex;
    double tableHz;
    double rate;
    double expectedCorner;
};

// Measures the impulse response and compares its spectrum with the analogue curve. A plain
// bilinear transform would place the analogue response at infinity on half the rate, which the
// Nyquist point would expose.
TEST(ProcessorEq, ImpulseResponseMatchesTheAnalogueShelfAtZeroNyquistAndMatchingFrequency)
{
    const ShelfCase cases[] = {
        {true, 6.0f, 0, 74.0, 48000.0, 74.0},
        {true, -5.0f, 7, 361.0, 96000.0, 361.0},
        {false, -4.0f, 4, 3400.0, 48000.0, 3400.0},
        {false, 5.0f, 7, 18000.0, 44100.0, 18000.0}, // 0.42 x 44.1 kHz leaves 18 kHz alone
        {false, 5.0f, 7, 18000.0, 32000.0, 13440.0}, // ... but 32 kHz limits it to 13440 Hz
    };
    for (const auto& c : cases)
    {
        auto processor =
            preparedWith({{"satBypass", 1.0f},
                          {c.lowShelf ? "aLowGain" : "aHighGain", c.gainDb},
                          {c.lowShelf ? "aLowFreq" : "aHighFreq", (float)c.frequencyIndex}},
                         c.rate);
        process(*processor, makeConstant(8192, 0.0f), 512); // gains glide in from 0 dB

        auto impulse = makeConstant(1 << 15, 0.0f);
        impulse.left[0] = 1.0f;
        const auto response = process(*processor, impulse, 512).left;

        // The third checkpoint is the corner or a sixth of the rate, whichever is lower: 74 Hz in
        // the first case, but 7350 Hz for the 18 kHz shelf at 44.1 kHz.
        const double matching = std::min(c.rate / 6.0, c.expectedCorner);
        SCOPED_TRACE(testing::Message() << c.tableHz << " Hz, " << c.gainDb << " dB at " << c.rate);
        for (double f : {0.0, c.rate / 2.0, matching})
            EXPECT_NEAR(spectrumDb(response, f, c.rate),
                        analogueShelfDb(c.lowShelf, c.gainDb, f, c.expectedCorner), 0.01)
                << "at " << f << " Hz";
    }
}

// The link is left at its default, so side B's opposite gain and other frequency must have no
// effect. Feeding the same noise to both channels means only the settings could make them differ.
TEST(ProcessorEq, LinkedSideFollowsSideAGainsAndFrequencies)
{
    auto processor = preparedWith({{"satBypass", 1.0f},
                                   {"aLowGain", 5.0f},
                                   {"aLowFreq", 6.0f},
                                   {"bLowGain", -6.0f},
                                   {"bLowFreq", 1.0f}});
    const auto input = makeNoise(8192, 0.5f);
    StereoSignal same{input.left, input.left};
    const auto output = process(*processor, same, 512);
    EXPECT_EQ(output.left, output.right);
}

std::vector<float> settledOutput(std::initializer_list<Setting> settings, const StereoSignal& input,
                                 bool right = false)
{
    auto processor = preparedWith(settings);
    // Silence gives gliding gains time to arrive, so the judged signal meets steady settings from
    // its first sample.
    process(*processor, makeConstant(4096, 0.0f), 512);
    const auto out = process(*processor, input, 512);
    return right ? out.right : out.left;
}

// Zero drive or zero mix must remove the shaping entirely, whatever the other control says and
// even with vintage on. Only one multiplication is left, by 1.995 for +6 dB, and comparing equal
// indices also rules out any delay.
TEST(ProcessorSaturation, WithoutDriveOrMixOnlyTheOutputTrimActs)
{
    const auto input = makeSine(4096, 441.0, 48000.0, 0.7f);
    for (float type : {0.0f, 1.0f})
        for (const auto& [drive, mix, trim] :
             {std::tuple{0.0f, 35.0f, 6.0f}, std::tuple{0.0f, 100.0f, -16.0f},
              std::tuple{12.0f, 0.0f, 4.0f}, std::tuple{18.0f, 0.0f, -3.0f}})
        {
            const auto output = settledOutput({{"aSatType", type},
                                               {"aDrive", drive},
                                               {"aMix", mix},
                                               {"aOutputTrim", trim},
                                               {"vintage", 1.0f}},
                                              input);
            const auto gain = (float)std::pow(10.0, trim / 20.0);
            for (std::size_t i = 0; i < output.size(); ++i)
                ASSERT_FLOAT_EQ(output[i], input.left[i] * gain)
                    << "type " << type << ", drive " << drive << ", mix " << mix << ", sample "
                    << i;
        }
}

TEST(ProcessorSaturation, LinkCarriesDriveMixAndTrimButNotTheCharacter)
{
    const auto input = makeSine(4096, 220.0, 48000.0, 0.8f);
    // Repeats the preparation instead of calling preparedWith, because the common and extra
    // settings are joined in a vector at run time and preparedWith accepts only an initializer
    // list.
    const auto base = [&](std::initializer_list<Setting> extra)
    {
        std::vector<Setting> settings = {
            {"aDrive", 12.0f}, {"aMix", 80.0f}, {"aOutputTrim", -2.0f}};
        settings.insert(settings.end(), extra);
        auto processor = std::make_unique<VelqAudioProcessor>();
        setParameter(*processor, "osRealtime", 0.0f);
        for (const auto& s : settings)
            setParameter(*processor, s.id, s.value);
        processor->setPlayConfigDetails(2, 2, 48000.0, 512);
        processor->prepareToPlay(48000.0, 512);
        return process(*processor, input, 512);
    };
    const auto linked = base({});
    const auto ownValuesIgnored = base({{"bDrive", 3.0f}, {"bMix", 10.0f}, {"bOutputTrim", 9.0f}});
    EXPECT_EQ(ownValuesIgnored.right, linked.right);

    const auto otherCharacter = base({{"bSatType", 1.0f}});
    EXPECT_EQ(otherCharacter.left, linked.left);
    EXPECT_NE(otherCharacter.right, linked.right);

    // Proves that side B's controls work once the link is off; otherwise the equality above could
    // hold simply because they did nothing.
    const auto unlinked = base({{"satLink", 0.0f}, {"bOutputTrim", 9.0f}});
    EXPECT_NE(unlinked.right, linked.right);
}

TEST(ProcessorSaturation, BypassMetersTheEqualisedSignalAndIgnoresTheOutputTrim)
{
    const auto input = makeSine(96000, 10000.0, 48000.0, zeroVuSineAmplitude);
    const auto run = [&](float trim)
    {
        auto processor = preparedForMetering({{"satBypass", 1.0f},
                                              {"aHighGain", 6.0f},
                                              {"aHighFreq", 0.0f},
                                              {"aDrive", 18.0f},
                                              {"aOutputTrim", trim}});
        const auto output = process(*processor, input, 512);
        return std::pair{output, processor->getMeterLevel(0)};
    };
    const auto [plain, needle] = run(0.0f);
    const auto [trimmed, trimmedNeedle] = run(16.0f);
    EXPECT_EQ(trimmed.left, plain.left);
    EXPECT_EQ(trimmedNeedle, needle);

    // The needle reads the level after the shelf: 1.0 at -18 dBFS RMS times the EQ gain.
    const double eqGain = rms(plain.left, 48000) / rms(input.left, 48000);
    // The shelf lifts 10 kHz by nearly its full 6 dB, so a needle near 1.0 would mean the meter
    // was tapped before the equaliser. The RMS skips the first second, while gains and filters
    // settle.
    EXPECT_GT(eqGain, 1.8);
    EXPECT_NEAR(needle, eqGain, 0.01 * eqGain);
}

// Equal channels have no difference signal, so meter 1 must stay at practically zero even with
// side B driven hard. Any offset or noise that the shaping made out of silence would show there.
TEST(ProcessorSaturation, MidSideWithIdenticalChannelsLeavesTheSideSilent)
{
    for (float type : {0.0f, 1.0f})
    {
        auto processor = preparedForMetering({{"satMode", 1.0f},
                                              {"satLink", 0.0f},
                                              {"aSatType", type},
                                              {"bSatType", type},
                                              {"aDrive", 18.0f},
                                              {"bDrive", 18.0f},
                                              {"osRender", 2.0f}});
        const auto noise = makeNoise(24000, 0.7f);
        const auto output = process(*processor, {noise.left, noise.left}, 512);
        EXPECT_LT(processor->getMeterLevel(1), 1e-9f) << "type " << type;
        EXPECT_GT(processor->getMeterLevel(0), 0.5f);
        for (std::size_t i = 0; i < output.left.size(); ++i)
            ASSERT_NEAR(output.left[i], output.right[i], 1e-9f) << i;
    }
}

/** Samples the output takes from 1 % to 99 % of a step of the output trim (the oversampling
    filters delay both ends alike, so their latency drops out). */
int rampDuration(int oversamplingChoice)
{
    auto processor = preparedWith({{"osRealtime", (float)oversamplingChoice}});
    // Plays 200 ms at a steady level first, so the trim is all that moves in the second run.
    process(*processor, makeConstant(9600, 0.25f), 480);
    setParameter(*processor, "aOutputTrim", 6.0f);
    const auto out = process(*processor, makeConstant(9600, 0.25f), 480).left;
    // The step, from 0.25 to about 0.499, is read off the last sample, which is long settled: the
    // run lasts 200 ms, the ramp 20 ms.
    const float start = 0.25f;
    const float step = out.back() - start;
    const auto crossing = [&](float fraction)
    {
        int n = 0;
        while (n < (int)out.size() && out[(size_t)n] - start < fraction * step)
            ++n;
        return n;
    };
    return crossing(0.99f) - crossing(0.01f);
}

TEST(ProcessorSaturation, RampsTakeTwentyMillisecondsAtEveryOversamplingFactor)
{
    // A multiplicative ramp to +6 dB over 960 samples crosses 1 % after 13.8 samples and
    // 99 % after 953 samples.
    const int reference = rampDuration(0);
    EXPECT_NEAR(reference, 939, 2);
    // A ramp counted in oversampled samples rather than output samples would end too early at the
    // higher factors.
    for (int choice : {1, 2, 3})
        EXPECT_NEAR(rampDuration(choice), reference, 4) << "oversampling choice " << choice;
}

TEST(ProcessorMeters, ZeroVuSineReadsOneAtEveryOversamplingChoice)
{
    for (int choice = 0; choice < 4; ++choice)
    {
        auto processor = preparedForMetering({{"osRender", (float)choice}});
        process(*processor, makeSine(96000, 1000.0, 48000.0, zeroVuSineAmplitude), 512);
        for (int channel : {0, 1})
            EXPECT_NEAR(processor->getMeterLevel(channel), 1.0f, 0.01f)
                << "choice " << choice << ", channel " << channel;
    }
}

std::vector<float> needleTrace(double rate, int oversamplingChoice)
{
    // 10 ms blocks: a 1 kHz burst from 0.1 s to 0.4 s, then silence up to 0.8 s.
    const int block = (int)std::lround(rate / 100.0);
    auto processor = preparedForMetering({{"osRender", (float)oversamplingChoice}}, rate, block);
    std::vector<float> trace;
    for (int b = 0; b < 80; ++b)
    {
        StereoSignal chunk = makeConstant(block, 0.0f);
        // Each block's sine starts afresh, yet the blocks join without a jump because 10 ms hold
        // exactly ten cycles of 1 kHz.
        if (b >= 10 && b < 40)
            chunk = makeSine(block, 1000.0, rate, 0.3f);
        process(*processor, chunk, block);
        // One reading per block makes an index mean the same moment at any rate: a step is 441
        // samples at 44.1 kHz and 960 at 96 kHz.
        trace.push_back(processor->getMeterLevel(0));
    }
    return trace;
}

TEST(ProcessorMeters, NeedleMovesAlikeAtAnyRateAndOversampling)
{
    const auto reference = needleTrace(44100.0, 0);
    // Readings are 10 ms apart, so a tenth of the largest change between neighbours is the
    // needle's travel in 1 ms at its fastest. A largest change of 0.2 would allow a deviation of
    // 0.02.
    float oneTick = 0.0f;
    for (std::size_t i = 1; i < reference.size(); ++i)
        oneTick = std::max(oneTick, std::abs(reference[i] - reference[i - 1]) / 10.0f);
    for (const auto& [rate, choice] : {std::pair{96000.0, 0}, std::pair{48000.0, 3}})
    {
        const auto trace = needleTrace(rate, choice);
        for (std::size_t i = 0; i < trace.size(); ++i)
            EXPECT_NEAR(trace[i], reference[i], oneTick)
                << rate << " Hz, choice " << choice << ", block " << i;
    }
}

// The noise keeps playing under bypass, so bypass and not silence brings the needles down. They
// must reach zero itself, which a decay that only approaches it would miss.
TEST(ProcessorMeters, BypassDropsBothNeedlesToExactlyZero)
{
    auto processor = preparedForMetering({{"aDrive", 9.0f}});
    process(*processor, makeNoise(24000, 0.8f), 512);
    ASSERT_GT(processor->getMeterLevel(0), 0.5f);
    setParameter(*processor, "bypass", 1.0f);
    process(*processor, makeNoise(5 * 48000, 0.8f), 512);
    EXPECT_EQ(processor->getMeterLevel(0), 0.0f);
    EXPECT_EQ(processor->getMeterLevel(1), 0.0f);
}

// Polls the level from a second thread while blocks of 64 samples are processed. Channels -3 and 7
// lie outside the two meters and must still return a usable number.
TEST(ProcessorMetersThreads, RacingReaderAlwaysGetsAFiniteNonNegativeLevel)
{
    auto processor = preparedWith({{"aDrive", 12.0f}, {"osRealtime", 1.0f}}, 48000.0, 64);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
                for (int channel : {0, 1, -3, 7})
                {
                    const float level = processor->getMeterLevel(channel);
                    if (!std::isfinite(level) || level < 0.0f)
                        ++bad;
                }
        });
    process(*processor, makeNoise(48000, 0.9f), 64);
    // The flag has to be set before the join, or the reader would never leave its loop. Once it
    // has joined, the count is final.
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(ProcessorRobustness, OutputIsFiniteForAnyInputAtEveryFactorAndCharacter)
{
    // Includes subnormals and values near the float limit. The 12 dB input trim multiplies by
    // about 3.98, which takes 3e38 beyond the largest float.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e-40f,
                            -1e-42f,
                            1e6f,
                            -1e6f,
                            3e38f,
                            -3e38f,
                            1.0f,
                            0.0f};
    StereoSignal hostile;
    // Left holds each value for 7 samples and right for 5, so the channels drift apart and their
    // pairing repeats only after 385 samples.
    for (int i = 0; i < 6000; ++i)
    {
        hostile.left.push_back(values[(size_t)(i / 7) % std::size(values)]);
        hostile.right.push_back(values[(size_t)(i / 5) % std::size(values)]);
    }
    for (int choice = 0; choice < 4; ++choice)
        for (float type : {0.0f, 1.0f})
        {
            auto processor = preparedWith({{"osRealtime", (float)choice},
                                           {"aSatType", type},
                                           {"bSatType", type},
                                           {"aDrive", 18.0f},
                                           {"inputTrim", 12.0f},
                                           {"aLowGain", 6.0f},
                                           {"aHighGain", 6.0f},
                                           {"aOutputTrim", 16.0f},
                                           {"vintage", 1.0f},
                                           {"satMode", 1.0f},
                                           {"eqMode", 1.0f}},
                                          48000.0, 256);
            // One processor takes all four signals in turn, so a NaN or infinity left in a filter
            // or meter by the first would spoil the ordinary ones after it.
            for (const auto& input : {hostile, makeConstant(4096, 0.9f), makeConstant(4096, 0.0f),
                                      makeNoise(4096, 0.5f)})
            {
                const auto output = process(*processor, input, 256);
                for (std::size_t i = 0; i < output.left.size(); ++i)
                    ASSERT_TRUE(std::isfinite(output.left[i]) && std::isfinite(output.right[i]))
                        << "choice " << choice << ", type " << type << ", sample " << i;
            }
            EXPECT_TRUE(std::isfinite(processor->getMeterLevel(0)));
        }
}

TEST(ProcessorRobustness, StaysBoundedAtLowRatesWithoutOversampling)
{
    // Below 32 kHz the fixed corners of the saturation's filters (vintage shelf 13577 Hz,
    // Grit's 7800 Hz voicing shelf) lie near or above half the rate; loud material at full
    // drive must still come out at a sane level, not grow without bound.
    for (double rate : {8000.0, 22050.0, 24000.0})
        for (float type : {0.0f, 1.0f})
            for (float vintage : {0.0f, 1.0f})
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, type " << type << ", vintage " << vintage);
                auto processor = preparedWith({{"aSatType", type},
                                               {"bSatType", type},
                                               {"aDrive", 18.0f},
                                               {"vintage", vintage}},
                                              rate, 512);
                const auto output = process(*processor, makeNoise((int)rate, 0.9f), 512);
                float peak = 0.0f;
                for (std::size_t i = 0; i < output.left.size(); ++i)
                    peak = std::max({peak, std::abs(output.left[i]), std::abs(output.right[i])});
                // Noise of amplitude 0.9 leaves about 13 dB up to this limit, room for the drive
                // but not for a filter that keeps growing.
                EXPECT_LT(peak, 4.0f);
            }
}

} // namespace
} // namespace velq::dsptest::processor_signal_path
