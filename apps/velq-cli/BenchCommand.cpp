#include "CliSupport.h"
#include "Commands.h"
#include "bench/PeerPlugin.h"

#include "processor/VelqAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

// The heap figure comes from whichever allocator is in charge: a sanitizer's replaces
// glibc's (whose statistics then stay at 0; VELQ_SANITIZER_ALLOCATOR comes from
// cmake/VelqSanitizers.cmake), and other C libraries have no mallinfo2.
#if defined(VELQ_SANITIZER_ALLOCATOR)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velq::cli
{
namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int defaultRounds = 9;
constexpr double defaultRoundSeconds = 1.0;
constexpr double warmUpSeconds = 0.5;
constexpr double noiseRmsDb = -18.0;

/** A named set of parameter assignments ("id=value" in the parameter's own units), run on
    noise or on digital silence. */
struct Scenario
{
    const char* name;
    juce::StringArray assignments;
    bool silentInput = false;
};

// Settings as people use them: the EQ in use (low shelf +2 dB, high shelf +1 dB; "eqLink"
// is on by default, so both sides), both sides' types set together as the editor's switch
// does, and "satLink" on by default, so drive applies to both sides. The mixed row sets only
// side "a" to Grit; the silence row is the Cream row with silence in.
const std::vector<Scenario>& scenarios()
{
    static const juce::StringArray eq{"aLowGain=2", "aHighGain=1"};
    const auto with = [](juce::StringArray settings)
    {
        settings.addArray(eq);
        return settings;
    };
    static const std::vector<Scenario> list = {
        {"EQ only", with({"satBypass=1", "osRealtime=0"})},
        {"drive 0, 2x", with({"aDrive=0", "osRealtime=1"})},
        {"drive 0, 8x", with({"aDrive=0", "osRealtime=3"})},
        {"Cream 6 dB, 2x", with({"aDrive=6", "osRealtime=1"})},
        {"Grit 12 dB, 2x", with({"aSatType=1", "bSatType=1", "aDrive=12", "osRealtime=1"})},
        {"Grit 18 dB, 8x", with({"aSatType=1", "bSatType=1", "aDrive=18", "osRealtime=3"})},
        {"Grit a, Cream b, 12 dB, 2x", with({"aSatType=1", "aDrive=12", "osRealtime=1"})},
        {"silence, Cream 6 dB, 2x", with({"aDrive=6", "osRealtime=1"}), true},
    };
    return list;
}

double threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1.0e9 + (double)now.tv_nsec;
}

/** White noise at about -18 dBFS RMS on both channels (independent), the level a VU meter
    reads as 0 VU. */
juce::AudioBuffer<float> makeNoise(int numSamples)
{
    juce::AudioBuffer<float> signal(2, numSamples);
    juce::Random random(11);
    // A uniform distribution over [-a, a] has an RMS of a / sqrt(3).
    const auto amplitude = (float)(std::sqrt(3.0) * std::pow(10.0, noiseRmsDb / 20.0));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample(ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return signal;
}

/** Processes the signal block by block and returns the thread CPU time per stereo frame. */
double processAll(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& signal)
{
    juce::AudioBuffer<float> block(2, benchBlock);
    juce::MidiBuffer midi;
    const auto start = threadCpuNanoseconds();
    for (int position = 0; position + benchBlock <= signal.getNumSamples(); position += benchBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, signal, ch, position, benchBlock);
        processor.processBlock(block, midi);
    }
    const auto frames = (double)(signal.getNumSamples() / benchBlock * benchBlock);
    return (threadCpuNanoseconds() - start) / frames;
}

std::unique_ptr<VelqAudioProcessor> preparedVelq(const juce::StringArray& assignments, double rate)
{
    auto processor = std::make_unique<VelqAudioProcessor>();
    processor->setPlayConfigDetails(2, 2, rate, benchBlock);
    for (const auto& assignment : assignments)
        applyAssignment(*processor, assignment);
    processor->prepareToPlay(rate, benchBlock);
    return processor;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

/** One timed processor: its name, what it is fed and the ns per frame of every round. */
struct Contender
{
    juce::String name;
    juce::AudioProcessor* processor;
    bool silentInput;
    std::vector<double> rounds;
};

/** Every contender processes the same audio once per round; the order rotates from round to
    round so that no one always runs first (or always after the same neighbour). */
void runInterleaved(std::vector<Contender>& contenders, int rounds, double roundSeconds)
{
    const auto warmUp = makeNoise((int)(warmUpSeconds * benchRate));
    juce::AudioBuffer<float> silentWarmUp(2, warmUp.getNumSamples());
    silentWarmUp.clear();
    for (auto& contender : contenders)
        processAll(*contender.processor, contender.silentInput ? silentWarmUp : warmUp);

    const auto signal = makeNoise((int)(roundSeconds * benchRate));
    juce::AudioBuffer<float> silence(2, signal.getNumSamples());
    silence.clear();
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < contenders.size(); ++k)
        {
            auto& contender = contenders[(k + (size_t)round) % contenders.size()];
            contender.rounds.push_back(
                processAll(*contender.processor, contender.silentInput ? silence : signal));
        }
}

/** Median of the round-by-round ratios: a slow spell of the machine hits both sides. */
double medianRatio(const Contender& contender, const Contender& reference)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < contender.rounds.size(); ++i)
        ratios.push_back(contender.rounds[i] / reference.rounds[i]);
    return median(ratios);
}

constexpr int nameWidth = 28;

void printRow(const Contender& contender, const Contender* peer)
{
    const auto& r = contender.rounds;
    std::cout << contender.name.paddedRight(' ', nameWidth)
              << juce::String(median(r), 1).paddedLeft(' ', 11)
              << juce::String(*std::min_element(r.begin(), r.end()), 1).paddedLeft(' ', 10)
              << juce::String(*std::max_element(r.begin(), r.end()), 1).paddedLeft(' ', 10);
    if (peer != nullptr)
        std::cout << juce::String(medianRatio(contender, *peer), 2).paddedLeft(' ', 10);
    std::cout << "\n";
}

/** Each silent row beside the row with the same settings on noise. */
void printSilenceShares(const std::vector<Contender>& contenders)
{
    for (const auto& silent : contenders)
    {
        if (!silent.silentInput)
            continue;
        for (const auto& playing : contenders)
            if (!playing.silentInput && silent.name.endsWith(playing.name))
                std::cout << "\n"
                          << silent.name << ": "
                          << juce::String(100.0 * medianRatio(silent, playing), 1) << " % of "
                          << playing.name << " on noise\n";
    }
}

/** Resident memory of the process and heap bytes in use. */
struct MemoryUse
{
    double resident = 0.0;
    double heap = 0.0;

    static MemoryUse now()
    {
        MemoryUse use;
        long pages = 0, resident = 0;
        if (auto* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        use.resident = (double)resident * (double)sysconf(_SC_PAGESIZE);
        use.heap = heapBytesInUse();
        return use;
    }

    static double heapBytesInUse()
    {
#if defined(VELQ_SANITIZER_ALLOCATOR)
        return (double)__sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
        const auto info = mallinfo2();
        return (double)info.uordblks + (double)info.hblkhd;
#else
        return 0.0; // no allocator statistics to read here
#endif
    }
};

/** Memory one more prepared instance adds, after a first instance has warmed up the
    process-wide data (tables, fonts, the allocator's own structures). Every instance stays
    alive, so none reuses what another freed. */
void printMemory()
{
    std::cout << "memory added by one instance after prepare (block " << benchBlock << "), KiB\n\n"
              << juce::String("setting").paddedRight(' ', 18)
              << juce::String("resident").paddedLeft(' ', 10)
              << juce::String("heap").paddedLeft(' ', 10) << "\n";
    std::vector<std::unique_ptr<VelqAudioProcessor>> alive;
    alive.push_back(preparedVelq({"aSatType=1", "aDrive=12"}, benchRate));
    processAll(*alive.back(), makeNoise(benchBlock * 8));
    const struct
    {
        const char* name;
        double rate;
        juce::StringArray assignments;
    } cases[] = {{"48 kHz, 2x", 48000.0, {"osRealtime=1"}},
                 {"192 kHz, 8x", 192000.0, {"osRealtime=3"}}};
    for (const auto& c : cases)
    {
        const auto before = MemoryUse::now();
        alive.push_back(preparedVelq(c.assignments, c.rate));
        const auto after = MemoryUse::now();
        std::cout << juce::String(c.name).paddedRight(' ', 18)
                  << juce::String(juce::roundToInt((after.resident - before.resident) / 1024.0))
                         .paddedLeft(' ', 10)
                  << juce::String(juce::roundToInt((after.heap - before.heap) / 1024.0))
                         .paddedLeft(' ', 10)
                  << "\n";
    }
}

void runBench(const juce::ArgumentList& args)
{
    if (args.containsOption("--memory"))
    {
        printMemory();
        return;
    }

    const auto rounds = integerOption(args, "--rounds", defaultRounds, 1, 1000);
    const auto roundMs =
        integerOption(args, "--round-ms", (int)(defaultRoundSeconds * 1000.0), 20, 600000);
    const auto peerUris = valuesOfOption(args, "--peer");
    if (peerUris.size() > 1)
        juce::ConsoleApplication::fail("--peer takes one plug-in");

    std::vector<std::unique_ptr<VelqAudioProcessor>> instances;
    std::vector<Contender> contenders;
    for (const auto& scenario : scenarios())
    {
        instances.push_back(preparedVelq(scenario.assignments, benchRate));
        contenders.push_back({scenario.name, instances.back().get(), scenario.silentInput, {}});
    }
    std::unique_ptr<PeerPlugin> peer;
    if (!peerUris.isEmpty())
    {
        peer = std::make_unique<PeerPlugin>(peerUris[0], benchRate, benchBlock);
        const auto settings = valuesOfOption(args, "--peer-set");
        for (const auto& setting : settings)
            peer->set(setting);
        contenders.push_back({"peer", &peer->processor(), false, {}});
    }

    runInterleaved(contenders, rounds, roundMs / 1000.0);

    std::cout << "thread CPU time per stereo frame, 48 kHz, block 512, noise at -18 dBFS RMS, "
              << rounds << " interleaved rounds of " << roundMs << " ms audio\n";
    if (peer != nullptr)
        std::cout << "peer: " << peer->getUri() << " "
                  << valuesOfOption(args, "--peer-set").joinIntoString(" ") << "\n";
    std::cout << "\n"
              << juce::String("scenario").paddedRight(' ', nameWidth)
              << juce::String("median ns").paddedLeft(' ', 11)
              << juce::String("min ns").paddedLeft(' ', 10)
              << juce::String("max ns").paddedLeft(' ', 10)
              << (peer != nullptr ? juce::String("x peer").paddedLeft(' ', 10) : juce::String())
              << "\n";
    const Contender* reference = peer != nullptr ? &contenders.back() : nullptr;
    for (const auto& contender : contenders)
        printRow(contender, reference);
    printSilenceShares(contenders);
}
} // namespace

void addBenchCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"bench",
         "bench [--rounds N] [--round-ms MS] [--peer URI [--peer-set symbol=value]...] | "
         "bench --memory",
         "Measures the processing cost of typical settings, beside another plug-in",
         "Runs the processor at 48 kHz with blocks of 512 on noise at -18 dBFS RMS for each "
         "scenario, the EQ in use throughout (EQ only; drive 0 at 2x and at 8x; Cream 6 dB at "
         "2x; Grit 12 dB at 2x; Grit 18 dB at 8x; Grit on side a and Cream on side b, 12 dB at "
         "2x; the Cream row on silence), all in interleaved rounds (default 9 rounds of 1000 ms "
         "audio each), and prints the thread CPU time per stereo frame: the median and the "
         "range over the rounds, and what the silent row costs beside the same row on noise.\n"
         "--peer loads an installed LV2 plug-in by its URI through JUCE's LV2 hosting and times "
         "it in the same rounds; each scenario then also shows the median of its per-round "
         "ratios to the peer. --peer-set sets one of the peer's controls by its LV2 symbol.\n"
         "--memory prints the resident memory one instance adds after prepare at 48 kHz (2x) "
         "and at 192 kHz (8x).",
         runBench});
}
} // namespace velq::cli
