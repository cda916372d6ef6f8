#pragma once

#include "support/ProcessorFixture.h"

#include <vector>

namespace velq::test
{
/** One step of a scripted session: moves applied before a few blocks. Besides parameter
    ids (values in their own units), "offline", "hostBypass" and "silence" switch the host's
    rendering mode, the host's own bypass (processBlockBypassed, as LV2 hosts bypass) and
    the input. */
struct Move
{
    const char* id;
    float value;
};

/** Continuous moves, structural switches and oversampling changes, in an order that also
    lands changes in the middle of fades and crossfades; every path of the audio callback. */
const std::vector<std::vector<Move>>& scriptedSession();

/** The host around the processor in a scripted session. */
struct ScriptedHost
{
    explicit ScriptedHost(VelqAudioProcessor& processorToDrive) : processor(processorToDrive) {}

    VelqAudioProcessor& processor;
    bool hostBypass = false;
    bool silentInput = false;
    juce::Random random{3};
    juce::MidiBuffer midi;

    void apply(const Move& move);

    /** Fills the buffer with the input, then calls around(run), where run() is one audio
        callback on the buffer. */
    template <typename Around> void callback(juce::AudioBuffer<float>& buffer, Around&& around)
    {
        fill(buffer);
        around(
            [&]
            {
                if (hostBypass)
                    processor.processBlockBypassed(buffer, midi);
                else
                    processor.processBlock(buffer, midi);
            });
    }

private:
    void fill(juce::AudioBuffer<float>& buffer);
};

/** Runs the whole session (prepared with blocks of 256, run also in longer and shorter
    ones), each audio callback through around; returns the samples the silence shortcut
    skipped, to show the silent path was taken. */
template <typename Around> std::int64_t runScriptedSession(Around&& around)
{
    const int blockSize = 256;
    auto processor = makeAsLv2();
    setParameter(*processor, "osRealtime", 1);
    processor->setPlayConfigDetails(2, 2, 48000.0, blockSize);
    processor->prepareToPlay(48000.0, blockSize);
    ScriptedHost host{*processor};
    juce::AudioBuffer<float> buffer(2, blockSize * 2); // also longer than prepared

    for (const auto& moves : scriptedSession())
    {
        for (const auto& move : moves)
            host.apply(move);
        for (int block = 0; block < 12; ++block) // long enough for fades and ramps to finish
        {
            buffer.setSize(2, block % 3 == 0 ? blockSize * 2 : blockSize - block, false, false,
                           true);
            host.callback(buffer, [&](auto&& run) { around(run, moves.front().id, block); });
        }
    }
    return processor->getSkippedSamples();
}
} // namespace velq::test
