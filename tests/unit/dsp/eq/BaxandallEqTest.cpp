#include "dsp/eq/BaxandallEq.h"
#include "unit/dsp/DspTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace velq::dsptest::baxandall_eq
{
namespace
{

constexpr double rate = 48000.0;

std::vector<float> noise(std::size_t length)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> out(length);
    for (auto& x : out)
        x = uniform(generator);
    return out;
}

TEST(BaxandallEq, ZeroGainLeavesEverySampleUntouched)
{
    BaxandallEq eq;
    eq.prepare(rate, 0.02);
    for (double low : {74.0, 361.0})
        for (double high : {1600.0, 18000.0})
        {
            eq.setTargets(0.0f, 0.0f, low, high, rate);
            const auto input = noise(4096);
            auto output = input;
            eq.process(output.data(), int(output.size()));
            ASSERT_EQ(output, input);
        }
}

TEST(BaxandallEq, GainRampRedesignsEverySixteenSamplesOnly)
{
    BaxandallEq eq;
    eq.prepare(rate, 0.02);
    eq.setTargets(0.0f, 0.0f, 116.0, 3400.0, rate);
    std::vector<float> block(2048, 0.1f);

    // A new low gain ramps over 960 samples (20 ms): the high shelf is designed at once,
    // the low shelf at samples 0, 16, ..., 944 of the block and nowhere else.
    const long before = eq.getDesignCount();
    eq.setTargets(6.0f, -3.0f, 116.0, 3400.0, rate);
    EXPECT_EQ(eq.getDesignCount() - before, 0);
    eq.process(block.data(), int(block.size()));
    EXPECT_EQ(eq.getDesignCount() - before, 2 * 60);

    // Settled: one design per shelf for the final values, none while filtering.
    eq.setTargets(6.0f, -3.0f, 116.0, 3400.0, rate);
    const long settled = eq.getDesignCount();
    eq.process(block.data(), int(block.size()));
    EXPECT_EQ(eq.getDesignCount(), settled);
}

TEST(BaxandallEq, SettledResponseIsLowShelfTimesHighShelf)
{
    BaxandallEq eq;
    eq.prepare(rate, 0.02);
    eq.setTargets(4.0f, -5.0f, 98.0, 7100.0, rate);
    std::vector<float> settle(2048, 0.0f);
    eq.process(settle.data(), int(settle.size()));
    eq.setTargets(4.0f, -5.0f, 98.0, 7100.0, rate);
    eq.reset();

    std::vector<float> impulse(1 << 15, 0.0f);
    impulse[0] = 1.0f;
    eq.process(impulse.data(), int(impulse.size()));
    const std::vector<double> response(impulse.begin(), impulse.end());

    const auto low = designBaxandallShelf(ShelfType::low, 4.0, 98.0, rate);
    const auto high = designBaxandallShelf(ShelfType::high, -5.0, 7100.0, rate);
    for (double hz : {0.0, 50.0, 1000.0, 8000.0, 24000.0})
    {
        const double expected = biquadMagnitude(low, hz, rate) * biquadMagnitude(high, hz, rate);
        // Magnitude of the impulse response's spectrum (amplitude helper halves DC and
        // Nyquist bins, so use the plain DFT sum here).
        std::complex<double> sum;
        for (std::size_t n = 0; n < response.size(); ++n)
            sum += response[n] * std::polar(1.0, -2.0 * pi * hz * double(n) / rate);
        // Single-precision coefficients cost up to a few thousandths of a dB near DC.
        EXPECT_NEAR(toDb(std::abs(sum)), toDb(expected), 0.01) << hz << " Hz";
    }
}

// The shelves compute what juce::dsp::IIR::Filter<float> computes, block by block, down to
// its clearing of tiny states after each block (seen in the tail after the signal stops).
TEST(BaxandallEq, SteadyGainsGiveExactlyWhatJuceIirFiltersGive)
{
    BaxandallEq eq;
    eq.prepare(rate, 0.0); // no glide: the gains are there at once
    eq.setTargets(5.0f, -2.5f, 74.0, 7100.0, rate);
    juce::dsp::IIR::Filter<float> low, high;
    for (auto [filter, type, gain, corner] : {std::tuple{&low, ShelfType::low, 5.0, 74.0},
                                              std::tuple{&high, ShelfType::high, -2.5, 7100.0}})
    {
        const auto c = convertCoefficients<float>(
            designBaxandallShelf(type, gain, baxandallCornerHz(corner, rate), rate));
        filter->coefficients =
            new juce::dsp::IIR::Coefficients<float>(c.b0, c.b1, c.b2, 1.0f, c.a1, c.a2);
        filter->reset();
    }

    auto signal = noise(48000);
    std::fill(signal.begin() + 4000, signal.end(), 0.0f); // then a tail of silence
    auto expected = signal;
    int start = 0;
    for (int block = 1; start < int(signal.size()); block = block * 7 % 1021)
    {
        const int n = std::min(block, int(signal.size()) - start);
        eq.process(signal.data() + start, n);
        float* channel = expected.data() + start;
        juce::dsp::AudioBlock<float> audio(&channel, 1, size_t(n));
        juce::dsp::ProcessContextReplacing<float> context(audio);
        low.process(context);
        high.process(context);
        start += n;
    }
    EXPECT_EQ(std::memcmp(signal.data(), expected.data(), signal.size() * sizeof(float)), 0);
    EXPECT_EQ(signal.back(), 0.0f);
    EXPECT_TRUE(eq.isAtRest());
}

} // namespace
} // namespace velq::dsptest::baxandall_eq
