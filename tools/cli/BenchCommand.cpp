/*
 * Measures how much thread CPU time the processor needs per stereo frame under a fixed list of
 * settings. Each scenario gets its own processor, which is configured, prepared, warmed up and
 * then fed the same generated signal once per round. The sorted round times yield the median and
 * the range, and one table row is printed per scenario. The processor is not reset between rounds,
 * so its state runs on from the warm-up.
 */
#include "CliSupport.h"
#include "Commands.h"

#include "processor/VelqAudioProcessor.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

namespace velq::cli
{
namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int defaultRounds = 9;
constexpr double defaultRoundSeconds = 1.0;
constexpr double warmUpSeconds = 0.5;

/** A named set of parameter assignments ("id=value" in the parameter's own units). */
struct Scenario
{
    const char* name;
    juce::StringArray assignments;
};

// EQ gains are non-zero everywhere so the shelves do real work; "satLink" is on by default,
// so drive and mix apply to both sides.
const std::vector<Scenario>& scenarios()
{
    // Parameters that a scenario leaves out keep the processor's initial values, because measure()
    // starts each scenario with a new processor and nothing carries over from the row before.
    static const std::vector<Scenario> list = {
        {"EQ only", {"aLowGain=4", "aHighGain=-3", "satBypass=1", "osRealtime=0"}},
        {"Cream 6 dB, 2x", {"aLowGain=4", "aHighGain=-3", "aDrive=6", "osRealtime=1"}},
        {"Grit 12 dB, 2x",
         {"aLowGain=4", "aHighGain=-3", "aSatType=1", "bSatType=1", "aDrive=12", "osRealtime=1"}},
        {"Grit 18 dB, 8x",
         {"aLowGain=4", "aHighGain=-3", "aSatType=1", "bSatType=1", "aDrive=18", "osRealtime=3"}},
        {"drive 0, 2x", {"aLowGain=4", "aHighGain=-3", "aDrive=0", "osRealtime=1"}},
        {"drive 0, 8x", {"aLowGain=4", "aHighGain=-3", "aDrive=0", "osRealtime=3"}},
    };
    return list;
}

double threadCpuNanoseconds()
{
    // This clock counts only the calling thread, so time spent waiting or preempted is left out,
    // and so is work done on other threads.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1.0e9 + (double)now.tv_nsec;
}

/** Music-like test signal: two partials and some noise, around -10 dBFS. */
juce::AudioBuffer<float> makeSignal(int numSamples)
{
    juce::AudioBuffer<float> signal(2, numSamples);
    // The fixed seed makes each run use the same noise. One generator serves both channels in
    // turn, so the right channel gets different noise from the left.
    juce::Random random(11);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / benchRate;
            // Adding ch shifts the upper partial by one radian on the right channel, so the two
            // sides are not identical. The largest possible peak is 0.2 + 0.1 + 0.025 = 0.325,
            // about -9.8 dBFS.
            const double partials =
                0.2 * std::sin(2.0 * juce::MathConstants<double>::pi * 110.0 * t) +
                0.1 * std::sin(2.0 * juce::MathConstants<double>::pi * 1870.0 * t + ch);
            signal.setSample(ch, i, (float)(partials + 0.05 * (random.nextDouble() - 0.5)));
        }
    return signal;
}

/** Processes the signal block by block and returns the thread CPU time per stereo frame. */
double processAll(VelqAudioProcessor& processor, const juce::AudioBuffer<float>& signal)
{
    // The signal is const and shared by all rounds while processBlock overwrites its buffer, so
    // each block is copied here first. That copy lies inside the timed span.
    juce::AudioBuffer<float> block(2, benchBlock);
    juce::MidiBuffer midi;
    const auto start = threadCpuNanoseconds();
    // Only full blocks are processed: 48000 samples give 93 blocks, and the last 384 samples are
    // dropped.
    for (int position = 0; position + benchBlock <= signal.getNumSamples(); position += benchBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, signal, ch, position, benchBlock);
        processor.processBlock(block, midi);
    }
    // The integer division comes before the cast on purpose, so the divisor counts only processed
    // frames, 47616 for a signal of 48000. A signal shorter than one block would make it zero.
    const auto frames = (double)(signal.getNumSamples() / benchBlock * benchBlock);
    return (threadCpuNanoseconds() - start) / frames;
}

struct Spread
{
    double median, lowest, highest;
};

Spread measure(const Scenario& scenario, int rounds, double roundSeconds)
{
    VelqAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, benchRate, benchBlock);
    for (const auto& assignment : scenario.assignments)
        applyAssignment(processor, assignment);
    processor.prepareToPlay(benchRate, benchBlock);

    // The result is thrown away: these 24000 samples only take first-run costs and start-up
    // transients out of the measured rounds.
    processAll(processor, makeSignal((int)(warmUpSeconds * benchRate)));
    const auto signal = makeSignal((int)(roundSeconds * benchRate));
    std::vector<double> results;
    for (int round = 0; round < rounds; ++round)
        results.push_back(processAll(processor, signal));

    std::sort(results.begin(), results.end());
    // For an even number of rounds this takes the upper of the two middle values, such as the
    // third lowest of four. At least one result must exist, which the minimum of 1 for "--rounds"
    // ensures.
    return {results[results.size() / 2], results.front(), results.back()};
}

void runBench(const juce::ArgumentList& args)
{
    const auto rounds = integerOption(args, "--rounds", defaultRounds, 1, 1000);
    // The lower limit of 20 ms is 960 samples at 48 kHz, enough for the one full block that
    // processAll() needs.
    const auto roundMs =
        integerOption(args, "--round-ms", (int)(defaultRoundSeconds * 1000.0), 20, 600000);

    std::cout << "thread CPU time per stereo frame, 48 kHz, block 512, " << rounds << " rounds of "
              << roundMs << " ms audio\n\n"
              << juce::String("scenario").paddedRight(' ', 18)
              << juce::String("median ns").paddedLeft(' ', 11)
              << juce::String("min ns").paddedLeft(' ', 10)
              << juce::String("max ns").paddedLeft(' ', 10) << "\n";
    for (const auto& scenario : scenarios())
    {
        const auto result = measure(scenario, rounds, roundMs / 1000.0);
        // Ending the row with std::endl flushes it, so progress shows while later scenarios are
        // still running.
        std::cout << juce::String(scenario.name).paddedRight(' ', 18)
                  << juce::String(result.median, 1).paddedLeft(' ', 11)
                  << juce::String(result.lowest, 1).paddedLeft(' ', 10)
                  << juce::String(result.highest, 1).paddedLeft(' ', 10) << std::endl;
    }
}
} // namespace

void addBenchCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"bench", "bench [--rounds N] [--round-ms MS]",
         "Measures the processing cost of typical settings",
         "Runs the processor at 48 kHz with blocks of 512 on a music-like signal for "
         "each scenario (EQ only; Cream 6 dB at 2x; Grit 12 dB at 2x; Grit 18 dB at 8x; "
         "drive 0 at 2x and at 8x) and prints the thread CPU time per stereo frame: the median "
         "and the range over the rounds (default 9 rounds of 1000 ms audio each).",
         runBench});
}
} // namespace velq::cli
