// The processor's audio callback on every path, each call a real-time context: this program
// is linked with RealtimeSanitizer and its tests run with halt_on_error, so any allocation,
// lock or blocking call in VELQ's own audio path stops it with the stack that made it.
// Hosts' parameter changes reach the processor through JUCE's wrappers (the host tests check
// those); here the host moves parameters between blocks.
#include "diagnostics/RealtimeContext.h"
#include "presets/VelqPresetManager.h"
#include "support/ProcessorFixture.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace velq::test;

namespace
{
constexpr double rate = 48000.0;

/** Runs one audio callback as the host's audio thread does: in a real-time context. */
const auto inAudioCallback = [](auto&& run, auto&&...)
{
    const velq::ScopedRealtimeContext audioCallback;
    run();
};

std::unique_ptr<VelqAudioProcessor> preparedAsLv2(int blockSize)
{
    auto processor = makeAsLv2();
    processor->setPlayConfigDetails(2, 2, rate, blockSize);
    processor->prepareToPlay(rate, blockSize);
    return processor;
}
} // namespace

TEST(RealtimeSafety, EveryPathOfASessionIsRealtimeSafe)
{
    EXPECT_GT(runScriptedSession(inAudioCallback), 0) << "the silent path was not taken";
}

TEST(RealtimeSafety, ParametersMovingEveryBlockAreRealtimeSafe)
{
    // Every block moves a continuous parameter and, every few blocks, a structural one, so
    // fades start over while they run and the oversampling factor changes mid-fade.
    struct Sweep
    {
        const char* id;
        float low, high;
    };
    const Sweep continuous[] = {{"aDrive", 0, 18},
                                {"bLowGain", -6, 6},
                                {"inputTrim", -12, 12},
                                {"aMix", 0, 100},
                                {"bOutputTrim", -16, 16}};
    struct Switch
    {
        const char* id;
        int choices;
    };
    const Switch structural[] = {
        {"osRealtime", 4}, {"eqMode", 2}, {"aSatType", 2}, {"vintage", 2}, {"satBypass", 2}};

    auto processor = preparedAsLv2(128);
    ScriptedHost host{*processor};
    juce::AudioBuffer<float> buffer(2, 128);
    for (int block = 0; block < 600; ++block)
    {
        const auto& sweep = continuous[(size_t)block % std::size(continuous)];
        host.apply({sweep.id, juce::jmap(host.random.nextFloat(), sweep.low, sweep.high)});
        if (block % 5 == 0)
        {
            const auto& change = structural[(size_t)(block / 5) % std::size(structural)];
            host.apply({change.id, (float)((block / 25) % change.choices)});
        }
        host.callback(buffer, inAudioCallback);
    }
}

TEST(RealtimeSafety, PrepareProcessReleasePrepareAtOtherSizes)
{
    auto processor = preparedAsLv2(256);
    setParameter(*processor, "osRealtime", 3);
    ScriptedHost host{*processor};
    struct Preparation
    {
        double rate;
        int maximumBlock, blockSize;
    };
    // Blocks longer than prepared (split into chunks) and shorter ones, at four rates.
    for (const auto& p : {Preparation{48000.0, 256, 256}, Preparation{96000.0, 1024, 333},
                          Preparation{44100.0, 64, 4096}, Preparation{192000.0, 0, 17}})
    {
        processor->releaseResources();
        processor->setPlayConfigDetails(2, 2, p.rate, p.maximumBlock);
        processor->prepareToPlay(p.rate, p.maximumBlock);
        juce::AudioBuffer<float> buffer(2, p.blockSize);
        for (int block = 0; block < 40; ++block)
            host.callback(buffer, inAudioCallback);
    }
}

TEST(RealtimeSafety, StateAndPresetLoadsWhileAudioRuns)
{
    // The message thread restores saved states and picks presets, reads the needles and
    // keeps a frame log's counters running, while the audio thread plays.
    auto processor = preparedAsLv2(64);
    juce::MemoryBlock saved;
    setParameter(*processor, "aDrive", 14);
    setParameter(*processor, "osRealtime", 2);
    processor->getStateInformation(saved);
    VelqPresetManager presets(processor->apvts, juce::File());
    processor->frameLogAudio.userCount.fetch_add(1);

    std::atomic<bool> playing{true};
    std::thread audio(
        [&]
        {
            ScriptedHost host{*processor};
            juce::AudioBuffer<float> buffer(2, 64);
            while (playing.load())
                host.callback(buffer, inAudioCallback);
        });
    float needles = 0.0f;
    for (int round = 0; round < 40; ++round)
    {
        processor->setStateInformation(saved.getData(), (int)saved.getSize());
        presets.applyPreset(round % presets.getFactoryCount());
        needles += processor->getMeterLevel(0) + processor->getMeterLevel(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    playing.store(false);
    audio.join();
    processor->frameLogAudio.userCount.fetch_sub(1);
    EXPECT_GT(processor->frameLogAudio.blocks.load(), 0u);
    EXPECT_TRUE(std::isfinite(needles));
}

namespace
{
// Through a volatile function pointer, so the optimiser cannot drop the call.
void* (*volatile allocateRaw)(std::size_t) = std::malloc;
void (*volatile freeRaw)(void*) = std::free;

[[gnu::noinline]] void plantAnAllocation()
{
    freeRaw(allocateRaw(64));
}
} // namespace

// Run only by the test that proves the checks bite (tests/realtime/CMakeLists.txt): an
// allocation in an audio callback must be reported, naming the function that made it.
TEST(RealtimeSanitizer, DISABLED_ReportsAnAllocationInAnAudioCallback)
{
    ASSERT_TRUE(velq::ScopedRealtimeContext::isChecked());
    const velq::ScopedRealtimeContext audioCallback;
    plantAnAllocation();
}
