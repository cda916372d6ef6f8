// The small blocks the processor wires around the EQ and the saturation stage.
#include "dsp/chain/LatencyAlignedBypass.h"
#include "dsp/chain/MidSideCoder.h"
#include "dsp/chain/ReconfigurationFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velq::dsptest::signal_path_blocks
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

double raisedCosine(double gain)
{
    return 0.5 - 0.5 * std::cos(pi * gain);
}
} // namespace

TEST(MidSideCoder, StagesSeeMidAndSideAndTheRoundTripRestoresLeftAndRight)
{
    std::vector<float> left{1.0f, 0.5f, -0.25f, 0.0f}, right{1.0f, -0.5f, 0.75f, 0.3f};
    const auto originalLeft = left, originalRight = right;
    std::vector<std::vector<float>> seen(2);
    auto record = [&seen](float* samples, int n, int side)
    { seen[(size_t)side].assign(samples, samples + n); };

    MidSideCoder::process(true, left.data(), right.data(), 4, record);
    for (size_t i = 0; i < 4; ++i)
    {
        const double l = originalLeft[i], r = originalRight[i];
        EXPECT_NEAR(seen[0][i], (l + r) / std::sqrt(2.0), 1e-6) << i;
        EXPECT_NEAR(seen[1][i], (l - r) / std::sqrt(2.0), 1e-6) << i;
        EXPECT_NEAR(left[i], l, 1e-6) << i;
        EXPECT_NEAR(right[i], r, 1e-6) << i;
    }

    MidSideCoder::process(false, left.data(), right.data(), 4, record);
    EXPECT_EQ(seen[0], left); // L/R: the stage sees the channels untouched
    EXPECT_EQ(seen[1], right);
}

TEST(ReconfigurationFadeBlock, FadesToSilenceAtAChunkEndAppliesThenFadesBackIn)
{
    ReconfigurationFade fade;
    fade.prepare(1000.0, 0.004); // four samples per ramp, step 0.25
    std::vector<float> left(100, 1.0f), right(100, -1.0f);

    EXPECT_EQ(fade.advance(false, 100).length, 100);
    fade.process(left.data(), right.data(), 100);
    EXPECT_EQ(left[99], 1.0f); // steady: untouched

    const auto out = fade.advance(true, 100);
    EXPECT_EQ(out.length, 4); // the chunk ends where the gain reaches 0
    EXPECT_FALSE(out.applyChange);
    fade.process(left.data(), right.data(), out.length);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(left[(size_t)i], raisedCosine(0.75 - 0.25 * i), 1e-6) << i;
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[3], 0.0f);

    const auto atSilence = fade.advance(true, 100);
    EXPECT_TRUE(atSilence.applyChange);
    EXPECT_EQ(atSilence.length, 100);

    // A change wanted while fading in waits for the fade-in to complete.
    std::vector<float> in(2, 1.0f), other(2, 1.0f);
    fade.process(in.data(), other.data(), 2);
    EXPECT_NEAR(in[1], raisedCosine(0.5), 1e-6);
    EXPECT_EQ(fade.advance(true, 2).length, 2);
    fade.process(in.data(), other.data(), 2);
    EXPECT_EQ(fade.advance(true, 100).length, 4); // full gain reached: the next fade-out
}

TEST(LatencyAlignedBypass, CompletedBypassGivesTheInputDelayedByTheLatencyBitForBit)
{
    constexpr int chunk = 64, latency = 7;
    LatencyAlignedBypass bypass;
    bypass.prepare(1000.0, chunk, latency, 0.02); // a 20-sample crossfade

    std::vector<float> input(chunk), processedLeft(chunk), processedRight(chunk);
    for (int i = 0; i < chunk; ++i)
        input[(size_t)i] = 0.01f * (float)(i + 1);

    EXPECT_FALSE(bypass.setBypassed(true)); // the crossfade has only started
    bypass.capture(input.data(), input.data(), chunk, latency);
    bypass.process(processedLeft.data(), processedRight.data(), chunk);
    for (int i = 0; i < latency; ++i)
        EXPECT_EQ(processedLeft[(size_t)i], 0.0f);
    for (int i = 25; i < chunk; ++i) // past the ramp: exactly the dry sample
        EXPECT_EQ(processedLeft[(size_t)i], input[(size_t)(i - latency)]) << i;

    EXPECT_TRUE(bypass.setBypassed(true));
    bypass.reset(); // the delay's history goes: the chunk starts from silence again
    bypass.capture(input.data(), input.data(), chunk, latency);
    for (int i = 0; i < latency; ++i)
        EXPECT_EQ(bypass.getDry(1)[i], 0.0f) << i;
    EXPECT_EQ(bypass.getDry(1)[latency], input[0]);

    EXPECT_FALSE(bypass.setBypassed(false));
    bypass.capture(input.data(), input.data(), chunk, 0);
    std::vector<float> processed(chunk, 0.5f);
    auto copy = processed;
    bypass.process(processed.data(), copy.data(), chunk);
    EXPECT_NEAR(processed[0], 0.5f + (input[0] - 0.5f) * (1.0f - 1.0f / 20.0f), 1e-6);
    EXPECT_EQ(processed[chunk - 1], 0.5f); // back at the processed signal
}
} // namespace velq::dsptest::signal_path_blocks
