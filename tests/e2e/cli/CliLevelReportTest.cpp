#include "SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::clilevels
{
namespace
{
TEST(CliLevelReport, TheEbuReferenceSineMeasuresMinus23Lufs)
{
    // EBU Tech 3341, test signal 1: a 1 kHz sine at -23.0 dBFS peak on both channels of a
    // stereo file is -23.0 LUFS (per channel the mean square A^2/2, which K-weighting
    // leaves at 1 kHz within the -0.691 dB of the definition; two channels sum to A^2).
    // Its true peak is its peak, its loudness range 0. A 6 dB input trim with everything
    // else out puts the output 6 dB higher.
    constexpr double sampleRate = 48000.0;
    const double amplitude = std::pow(10.0, -23.0 / 20.0);
    ScratchFolder folder;
    ASSERT_TRUE(writeSoundFile(
        folder / "ebu.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, (int)sampleRate, 2,
        sineSamples(2, (juce::int64)(20 * sampleRate), amplitude, 1000.0, sampleRate)));
    const juce::StringArray trimmed{"--set", "inputTrim=6", "--set", "eqBypass=1",
                                    "--set", "satBypass=1", "--set", "osRealtime=0"};
    const auto run = runVelqCli(joinArguments(
        {{"render", folder.path("ebu.wav"), folder.path("out.wav"), "--report", "json"}, trimmed}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto report = juce::JSON::parse(run.output.trim());
    ASSERT_TRUE(report.isObject()) << "one JSON object: " << run.output;

    const auto in = report["inputLevels"];
    EXPECT_NEAR((double)in["integratedLufs"], -23.0, 0.1) << run.output;
    EXPECT_NEAR((double)in["truePeakDbtp"], -23.0, 0.1) << run.output;
    EXPECT_NEAR((double)in["loudnessRangeLu"], 0.0, 0.1) << run.output;
    const auto out = report["outputLevels"];
    EXPECT_NEAR((double)out["integratedLufs"], -17.0, 0.1) << run.output;
    EXPECT_NEAR((double)out["truePeakDbtp"], -17.0, 0.1) << run.output;
    EXPECT_NEAR((double)out["samplePeakDbfs"], -17.0, 0.1) << run.output;

    const auto text = runVelqCli(
        joinArguments({{"render", folder.path("ebu.wav"), folder.path("out.wav")}, trimmed}));
    auto row = juce::StringArray::fromTokens(
        text.output.fromFirstOccurrenceOf("\nintegrated", false, false)
            .upToFirstOccurrenceOf("\n", false, false),
        " ", "");
    row.removeEmptyStrings();
    ASSERT_EQ(row.size(), 4) << text.output;
    EXPECT_NEAR(row[0].getDoubleValue(), -23.0, 0.1) << text.output;
    EXPECT_EQ(row[1], "LUFS");
    EXPECT_NEAR(row[2].getDoubleValue(), -17.0, 0.1) << text.output;
}

TEST(CliLevelReport, SilenceHasNoLoudnessAndJsonSaysNull)
{
    ScratchFolder folder;
    ASSERT_TRUE(writeSoundFile(folder / "silence.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                               std::vector<double>(2 * 48000, 0.0)));
    const auto run = runVelqCli(
        {"render", folder.path("silence.wav"), folder.path("out.wav"), "--report", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto report = juce::JSON::parse(run.output.trim());
    EXPECT_TRUE(report["inputLevels"]["integratedLufs"].isVoid()) << run.output;
    EXPECT_TRUE(report["outputLevels"]["truePeakDbtp"].isVoid()) << run.output;
    EXPECT_TRUE(run.output.contains("\"integratedLufs\": null")) << run.output;
}
} // namespace
} // namespace velq::test::clilevels
