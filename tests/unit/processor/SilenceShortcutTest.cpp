#include "support/AllocationCounter.h"
#include "support/BuildKind.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// A silent chunk skips the signal path when every block on it is at rest. What comes out must
// be what the full computation gives, bit for bit: the audio, the needles, the tails, the
// fades, the bypass crossfade and the moment the signal comes back.
namespace velq::dsptest::silence_shortcut
{
namespace
{
using velq::test::setParameter;

constexpr double rate = 48000.0;
constexpr int maximumBlock = 512;

/** What happens at the start of a host block: parameter moves (or nothing). */
using Event = std::function<void(VelqAudioProcessor&)>;

struct Script
{
    int lengthInBlocks = 0;
    std::function<float(int channel, int sample)> input;
    std::map<int, Event> atBlock;
};

struct Render
{
    std::vector<float> audio;   // left and right interleaved
    std::vector<float> needles; // both needles after every block
    std::int64_t skipped = 0;
};

/** Renders offline (the needles then read as published, whatever the test's speed) with
    host blocks of changing length. */
Render render(const Script& script, std::initializer_list<std::pair<const char*, float>> settings,
              bool shortcut)
{
    VelqAudioProcessor processor;
    for (const auto& [id, value] : settings)
        setParameter(processor, id, value);
    processor.setSilenceShortcut(shortcut);
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(2, 2, rate, maximumBlock);
    processor.prepareToPlay(rate, maximumBlock);

    Render out;
    juce::AudioBuffer<float> buffer(2, maximumBlock);
    juce::MidiBuffer midi;
    int position = 0;
    for (int block = 0; block < script.lengthInBlocks; ++block)
    {
        if (auto event = script.atBlock.find(block); event != script.atBlock.end())
            event->second(processor);
        const int n = block % 5 == 2 ? 100 + block % 300 : maximumBlock;
        buffer.setSize(2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample(ch, i, script.input(ch, position + i));
        processor.processBlock(buffer, midi);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.audio.push_back(buffer.getSample(ch, i));
        out.needles.push_back(processor.getMeterLevel(0));
        out.needles.push_back(processor.getMeterLevel(1));
        position += n;
    }
    out.skipped = processor.getSkippedSamples();
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

/** Index of the first sample (or needle reading) where the two differ, for the message. */
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t i = 0;
    while (i < std::min(a.size(), b.size()) && std::memcmp(&a[i], &b[i], sizeof(float)) == 0)
        ++i;
    return i;
}

float noise(int channel, int sample)
{
    // Deterministic, different per channel, about -16 dBFS RMS.
    const auto hash = (std::uint32_t)(sample * 2 + channel) * 2654435761u;
    return 0.3f * ((float)(hash >> 8) / 8388608.0f - 1.0f);
}

Event set(std::initializer_list<std::pair<const char*, float>> moves)
{
    std::vector<std::pair<const char*, float>> list(moves);
    return [list](VelqAudioProcessor& p)
    {
        for (const auto& [id, value] : list)
            setParameter(p, id, value);
    };
}

Script silencesWithMovesAndAClick()
{
    const int blocksPerSecond = (int)(rate / maximumBlock);
    const int silenceStart = blocksPerSecond / 2;
    const int moves = silenceStart + 7 * blocksPerSecond;
    const int click = moves + blocksPerSecond;
    const int signalAgain = click + 8 * blocksPerSecond;

    Script script;
    script.lengthInBlocks = signalAgain + blocksPerSecond / 4;
    // Block positions are not sample positions (block lengths change): find them as we go.
    std::vector<int> blockStart{0};
    for (int b = 0; b < script.lengthInBlocks; ++b)
        blockStart.push_back(blockStart.back() + (b % 5 == 2 ? 100 + b % 300 : maximumBlock));
    script.input = [=](int channel, int sample)
    {
        const bool signal = sample < blockStart[(size_t)silenceStart] ||
                            sample >= blockStart[(size_t)signalAgain] + 37;
        if (sample == blockStart[(size_t)click] + 5 && channel == 1)
            return 0.5f;
        // A host's gain of 0 on negative samples gives -0: silence too.
        const bool negativeZeros = sample >= blockStart[(size_t)moves + 120] &&
                                   sample < blockStart[(size_t)moves + 170] && channel == 0;
        return signal ? noise(channel, sample) : negativeZeros ? -0.0f : 0.0f;
    };
    script.atBlock = {
        {moves, set({{"aDrive", 15.0f}, {"aLowGain", -4.0f}, {"inputTrim", 3.0f}})},
        {moves + 20, set({{"vintage", 1.0f}, {"satMode", 1.0f}})},
        {moves + 40, set({{"bypass", 1.0f}})},
        {moves + 70, set({{"bypass", 0.0f}})},
        // Side "b" idle (no drive) and the stage bypassed for a while: blocks that do not run
        // keep their state whether or not the chunk is skipped.
        {moves + 100, set({{"satLink", 0.0f}, {"bDrive", 0.0f}})},
        {moves + 130, set({{"satBypass", 1.0f}, {"eqBypass", 1.0f}})},
        {moves + 160, set({{"satBypass", 0.0f}, {"eqBypass", 0.0f}})},
        {signalAgain - 1, set({{"aOutputTrim", -2.0f}})},
    };
    return script;
}

// One case per oversampling choice and character: each renders 17 s twice, so the cases run
// side by side. The sanitizer build runs the choices without and with oversampling.
class SilenceShortcut : public ::testing::TestWithParam<std::tuple<int, float>>
{
};

// Signal, then silence long enough for every tail to settle (the Grit lab's 1 Hz section
// takes the longest), moves while silent, a lone click that wakes everything, and the signal
// again, at the first sample of a block and in the middle of one.
TEST_P(SilenceShortcut, GivesExactlyTheFullComputation)
{
    const auto [choice, character] = GetParam();
    const auto script = silencesWithMovesAndAClick();
    const auto settings = {std::pair{"osRender", (float)choice}, std::pair{"aSatType", character},
                           std::pair{"bSatType", character}, std::pair{"aDrive", 9.0f},
                           std::pair{"aHighGain", 2.0f}};
    const auto full = render(script, settings, false);
    const auto shortcut = render(script, settings, true);
    EXPECT_EQ(full.skipped, 0);
    // The silences last 15 s; Cream settles in about a second, Grit in about five (its 1 Hz
    // section), after the signal and after the click.
    EXPECT_GT(shortcut.skipped, (std::int64_t)((character > 0.5f ? 4.0 : 10.0) * rate));
    EXPECT_TRUE(sameBits(full.audio, shortcut.audio))
        << "first difference at sample " << firstDifference(full.audio, shortcut.audio) / 2;
    EXPECT_TRUE(sameBits(full.needles, shortcut.needles))
        << "first difference after block " << firstDifference(full.needles, shortcut.needles) / 2;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, float>>& tested)
{
    return "choice" + std::to_string(std::get<0>(tested.param)) +
           (std::get<1>(tested.param) > 0.5f ? "Grit" : "Cream");
}

INSTANTIATE_TEST_SUITE_P(
    EveryFactorBothCharacters, SilenceShortcut,
    ::testing::Combine(::testing::ValuesIn(velq::test::casesForThisBuild({0, 1, 2, 3}, 2)),
                       ::testing::Values(0.0f, 1.0f)),
    caseName);
} // namespace
} // namespace velq::dsptest::silence_shortcut
