#include "../cli/SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

// The built LV2 in lv2file (Debian's command-line LV2 host), which offers no
// bufs:boundedBlockLength and runs a file through in blocks of the length it is given.
namespace lv2file_test
{
using namespace velq::test;

constexpr int rate = 48000;
constexpr const char* lv2file = "/usr/bin/lv2file";

/** lv2file renders in through the LV2 found in this build's LV2 folder. */
CliRun runLv2file(const juce::File& in, const juce::File& out, int blockLength)
{
    return runCommand({"/usr/bin/env", juce::String("LV2_PATH=") + VELQ_LV2_DIR, lv2file, "-b",
                       juce::String(blockLength), "-i", in.getFullPathName(), "-o",
                       out.getFullPathName(), JucePlugin_LV2URI});
}

void expectSameSamples(const SoundFileContents& actual, const SoundFileContents& expected)
{
    ASSERT_EQ(actual.numChannels, expected.numChannels);
    ASSERT_EQ(actual.numFrames(), expected.numFrames());
    for (size_t i = 0; i < actual.samples.size(); ++i)
        ASSERT_NEAR(actual.samples[i], expected.samples[i], 1.0e-6)
            << "frame " << i / 2 << ", channel " << i % 2;
}

TEST(Lv2file, RendersAFileAsVelqCliDoesWithoutLatencyCompensation)
{
    if (VELQ_SANITIZED_BUILD)
        GTEST_SKIP() << "the sanitizer builds make no LV2";
    if (!juce::File(lv2file).existsAsFile())
        GTEST_SKIP() << "lv2file is not installed (tools/setup-deps.sh installs it)";
    ScratchFolder folder;
    const auto input = folder / "in.wav", expected = folder / "velq-cli.wav";
    ASSERT_TRUE(writeSoundFile(input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 2,
                               noiseSamples(2, rate * 3 / 2, 0.5)));
    const auto cli = runVelqCli({"render", input.getFullPathName(), expected.getFullPathName(),
                                 "--keep-latency", "--quiet"});
    ASSERT_EQ(cli.exitCode, 0) << cli.output;
    const auto reference = readSoundFile(expected);

    // lv2file's own block length, and one far above the longest VELQ prepares for.
    for (const int blockLength : {512, 30000})
    {
        SCOPED_TRACE("blocks of " + std::to_string(blockLength));
        const auto output = folder / ("lv2file-" + std::to_string(blockLength) + ".wav").c_str();
        const auto run = runLv2file(input, output, blockLength);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        expectSameSamples(readSoundFile(output), reference);
    }
}
} // namespace lv2file_test
