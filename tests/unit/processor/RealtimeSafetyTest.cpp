#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace velq::test;

namespace
{
/** One step of a scripted session: parameter moves applied before a block. */
struct Move
{
    const char* id;
    float value;
};

// Continuous moves, structural switches and oversampling changes, in an order that
// also lands changes in the middle of fades and crossfades.
const std::vector<std::vector<Move>> session = {
    {{"aDrive", 9}, {"bDrive", 14}, {"aLowGain", 4}, {"bHighGain", -5}},
    {{"inputTrim", 6}, {"aMix", 40}, {"aOutputTrim", -8}},
    {{"aSatType", 1}},
    {{"osRealtime", 3}},
    {{"eqMode", 1}, {"satMode", 1}, {"vintage", 1}},
    {{"eqLink", 0}, {"satLink", 0}, {"bLowFreq", 7}, {"bHighFreq", 0}},
    {{"autoGain", 0}, {"bSatType", 1}, {"aDrive", 18}},
    {{"osRealtime", 0}},
    {{"satBypass", 1}},
    {{"eqBypass", 1}, {"osRealtime", 2}},
    {{"bypass", 1}},
    {{"osRealtime", 1}},
    {{"bypass", 0}, {"satBypass", 0}, {"eqBypass", 0}},
    {{"aSatType", 0}, {"bSatType", 0}, {"vintage", 0}, {"osRealtime", 3}},
    // Inactive sides (no mix on one, no drive on the other), Cream and then Grit at 4x.
    {{"aMix", 0}, {"bDrive", 0}, {"osRealtime", 2}},
    {{"aMix", 100}, {"bDrive", 11}, {"aSatType", 1}, {"satMode", 0}, {"eqMode", 0}},
    {{"bSatType", 1}, {"aDrive", 0}, {"osRealtime", 0}, {"vintage", 1}},
    // The LV2 host's own bypass, alone and together with VELQ's.
    {{"hostBypass", 1}},
    {{"bypass", 1}, {"aDrive", 6}},
    {{"hostBypass", 0}},
    {{"bypass", 0}},
    // Offline rendering switches to the render oversampling choice.
    {{"offline", 1}, {"osRender", 3}, {"aDrive", 15}},
    {{"offline", 0}, {"aLowGain", -6}, {"bHighGain", 6}},
    // Silence in; the change of factor clears every state, so the silence shortcut takes
    // over once the fade is through. Then signal again.
    {{"silence", 1}, {"osRealtime", 1}},
    {{"silence", 0}},
};

/** "offline", "hostBypass" and "silence" are not parameters: they switch the host's rendering
    mode, the LV2 host's lv2:enabled port (inverted, as JUCE's wrapper writes it) and the
    test's input. */
void apply(VelqAudioProcessor& processor, const Move& move, bool& silentInput)
{
    if (juce::String(move.id) == "offline")
        processor.setNonRealtime(move.value > 0.5f);
    else if (juce::String(move.id) == "hostBypass")
        processor.getBypassParameter()->setValueNotifyingHost(move.value);
    else if (juce::String(move.id) == "silence")
        silentInput = move.value > 0.5f;
    else
        setParameter(processor, move.id, move.value);
}
} // namespace

TEST(RealtimeSafety, ProcessBlockNeverTouchesTheHeap)
{
    const int blockSize = 256;
    auto processor = makeAsLv2();
    setParameter(*processor, "osRealtime", 1);
    processor->setPlayConfigDetails(2, 2, 48000.0, blockSize);
    processor->prepareToPlay(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize * 2); // also longer than prepared
    juce::MidiBuffer midi;
    juce::Random random(3);
    bool silentInput = false;

    for (const auto& moves : session)
    {
        for (const auto& move : moves)
            apply(*processor, move, silentInput);

        for (int block = 0; block < 12; ++block) // long enough for fades and ramps to finish
        {
            const auto n = block % 3 == 0 ? blockSize * 2 : blockSize - block;
            buffer.setSize(2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample(ch, i, silentInput ? 0.0f : random.nextFloat() - 0.5f);

            velq::test::ScopedAllocationCounter counter;
            processor->processBlock(buffer, midi);
            ASSERT_EQ(counter.counts().total(), 0)
                << "after moving " << moves.front().id << ", block " << block;
        }
    }
    EXPECT_GT(processor->getSkippedSamples(), 0) << "the silent path was not taken";
}

namespace
{
// Through volatile function pointers, so the optimiser cannot drop the pairs.
void* (*volatile allocateRaw)(std::size_t) = std::malloc;
void (*volatile freeRaw)(void*) = std::free;
[[gnu::noinline]] std::vector<int>* makeVector()
{
    return new std::vector<int>(64);
}
} // namespace

TEST(RealtimeSafety, CounterSeesAllocations)
{
    // Guards the guard: the counter must notice both new and malloc.
    velq::test::ScopedAllocationCounter counter;
    auto* vector = makeVector();
    delete vector;
    freeRaw(allocateRaw(16));
    EXPECT_GE(counter.counts().allocations, 3);
    EXPECT_GE(counter.counts().deallocations, 3);
}

TEST(RealtimeSafety, OutputIsFiniteForHostileInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e-40f, -1e-42f, 1e6f, -1e6f, 1.0f, 0.0f};
    for (int choice = 0; choice < 4; ++choice)
    {
        auto processor = makePrepared(choice, 48000.0, 128);
        StereoSignal input;
        for (int i = 0; i < 4096; ++i)
        {
            input.left.push_back(values[(size_t)(i / 7) % std::size(values)]);
            input.right.push_back(values[(size_t)(i / 5) % std::size(values)]);
        }
        const auto output = process(*processor, input, 128);
        // The next block of ordinary audio must come out finite too: nothing got stuck.
        const auto after = process(*processor, makeNoise(4096, 0.5f), 128);
        for (const auto* signal : {&output, &after})
            for (int i = 0; i < signal->size(); ++i)
                ASSERT_TRUE(std::isfinite(signal->left[(size_t)i]) &&
                            std::isfinite(signal->right[(size_t)i]))
                    << "oversampling choice " << choice << " sample " << i;
    }
}
