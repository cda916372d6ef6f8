/*
 * Checks the project's Oversampler against JUCE's Oversampling class, and checks when it reports
 * that no earlier input is left inside it. The first test feeds identical blocks to both, compares
 * the upsampled data, applies the same nonlinearity to both, then compares what comes back down.
 * Filter state carries over from block to block, so each round also tests what earlier rounds left
 * behind. The second test sends an impulse and runs silence until isClear() turns true.
 */
#include "dsp/oversampling/Oversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace velq::dsptest::oversampler
{
namespace
{
constexpr int maximumBlock = 300;

using JuceOversampling = juce::dsp::Oversampling<float>;

// JUCE takes the order as a power of two, so order 3 means 8x. The last two arguments select its
// maximum filter quality and a whole-number latency.
std::unique_ptr<JuceOversampling> makeJuceOversampling(int order)
{
    auto juceOversampling = std::make_unique<JuceOversampling>(
        2, (size_t)order, JuceOversampling::filterHalfBandFIREquiripple, true, true);
    juceOversampling->initProcessing((size_t)maximumBlock);
    return juceOversampling;
}

// Compares bytes rather than values, so 0.0f and -0.0f count as different, and equal NaN patterns
// count as equal.
bool sameBits(const float* a, const float* b, int n)
{
    return std::memcmp(a, b, (size_t)n * sizeof(float)) == 0;
}

/** Blocks of changing length (1 to the maximum) of noise, a loud sine and silence. */
juce::AudioBuffer<float> nextBlock(juce::Random& random, int round)
{
    // Rounds 3, 10, 17 and so on use the full 300 samples, so the maximum is covered whatever the
    // random lengths are.
    const int length = round % 7 == 3 ? maximumBlock : 1 + random.nextInt(maximumBlock);
    juce::AudioBuffer<float> block(2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            block.setSample(ch, i,
                            round % 5 == 4 ? 0.0f
                            : ch == 0      ? random.nextFloat() * 2.0f - 1.0f
                                           : 0.9f * std::sin(0.05f * (float)(i + 17 * round)));
    return block;
}

// The oracle is JUCE's own oversampler with the settings the processor used to run it with:
// the same samples must come out at every rate, bit for bit, and the latency must agree.
TEST(Oversampler, GivesExactlyWhatJuceOversamplingGives)
{
    for (int order = 1; order <= 3; ++order)
    {
        auto reference = makeJuceOversampling(order);
        Oversampler oversampler(order);
        oversampler.prepare(maximumBlock);
        EXPECT_EQ(oversampler.getLatencyInSamples(), reference->getLatencyInSamples());
        EXPECT_EQ(oversampler.getFactor(), 1 << order);

        juce::Random random(order);
        for (int round = 0; round < 60; ++round)
        {
            auto block = nextBlock(random, round);
            auto copy = block;
            const int n = block.getNumSamples();
            const int upLength = n << order;

            juce::dsp::AudioBlock<float> juceBlock(block);
            auto juceUp = reference->processSamplesUp(juceBlock);
            oversampler.processUp(copy.getArrayOfReadPointers(), n);
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_TRUE(sameBits(juceUp.getChannelPointer((size_t)ch),
                                     oversampler.getUpsampled(ch), upLength))
                    << "up, order " << order << " round " << round << " channel " << ch;
                // Something nonlinear between up and down, the same on both.
                for (int i = 0; i < upLength; ++i)
                {
                    // x refers into the reference's own upsampled buffer, which processSamplesDown
                    // reads next. One tanh result is stored in both buffers, so a difference found
                    // after this point comes from the way down.
                    auto& x = juceUp.getChannelPointer((size_t)ch)[i];
                    x = std::tanh(3.0f * x);
                    oversampler.getUpsampled(ch)[i] = x;
                }
            }
            reference->processSamplesDown(juceBlock);
            oversampler.processDown(copy.getArrayOfWritePointers(), n);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE(sameBits(block.getReadPointer(ch), copy.getReadPointer(ch), n))
                    << "down, order " << order << " round " << round << " channel " << ch;
        }
    }
}

TEST(Oversampler, ReportsClearOnceNoPastInputCanReachTheOutput)
{
    for (int order = 1; order <= 3; ++order)
    {
        Oversampler oversampler(order);
        oversampler.prepare(64);
        EXPECT_TRUE(oversampler.isClear());

        juce::AudioBuffer<float> block(2, 64);
        // Puts the impulse in channel 1 only, so isClear() has to take the second channel into
        // account. The return value is the peak over both channels after the way down.
        const auto run = [&](float firstSample)
        {
            block.clear();
            block.setSample(1, 0, firstSample);
            oversampler.processUp(block.getArrayOfReadPointers(), 64);
            oversampler.processDown(block.getArrayOfWritePointers(), 64);
            return block.getMagnitude(0, 64);
        };
        run(1.0f);
        EXPECT_FALSE(oversampler.isClear());
        // Until the histories are clear, the impulse may still be on its way out.
        int blocks = 0;
        // The cap of 100 blocks ends the loop even if isClear() stays false; the assertion after
        // it then fails.
        while (!oversampler.isClear() && blocks < 100)
        {
            run(0.0f);
            ++blocks;
        }
        ASSERT_TRUE(oversampler.isClear()) << order;
        EXPECT_EQ(run(0.0f), 0.0f);
        EXPECT_EQ(run(0.0f), 0.0f);

        run(1.0f);
        oversampler.reset();
        EXPECT_TRUE(oversampler.isClear());
    }
}
} // namespace
} // namespace velq::dsptest::oversampler
