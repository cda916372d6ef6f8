/*
 * Checks the numbers the command prints for people to read: the needle positions after a render,
 * and the timing and memory tables of the bench command. Each test runs the command through
 * runCli, asserts the exit code, then picks values out of the text by the label in front of them.
 * The tests therefore depend on the wording, order and column count of that output as much as on
 * the values.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velq::clitest
{
namespace
{
// Hands the exit code back through the reference, so a test can reuse one variable for several
// runs; check it before the next call overwrites it.
juce::String runCli(const juce::StringArray& arguments, int& exitCode)
{
    const auto run = velq::test::runVelqCli(arguments);
    exitCode = run.exitCode;
    return run.output;
}

/** The whitespace-separated fields of the line that follows label in text. */
juce::StringArray fieldsAfter(const juce::String& text, const juce::String& label)
{
    // Only the first occurrence of the label counts, and a label that is absent yields no fields,
    // which the callers' size checks catch.
    auto fields = juce::StringArray::fromTokens(
        text.fromFirstOccurrenceOf(label, false, false).upToFirstOccurrenceOf("\n", false, false),
        " ", "");
    // Columns padded with several spaces produce empty tokens, which would shift the indices.
    fields.removeEmptyStrings();
    return fields;
}

/** "label 0.1234" -> 0.1234 */
double numberAfter(const juce::String& text, const juce::String& label)
{
    // Parsing stops at the first character that is not part of a number, so a unit may follow. An
    // absent label gives 0, which the checks for more than 0 reject.
    return text.fromFirstOccurrenceOf(label, false, false).trimStart().getDoubleValue();
}

TEST(CliMetering, RenderPrintsBothNeedlesAtTheEndOfTheFile)
{
    // createTempFile only picks an unused name; the folder exists after the next call.
    const auto folder = juce::File::createTempFile("velq-needles");
    folder.createDirectory();
    const auto input = folder.getChildFile("in.wav");
    {
        // 2 s of a -18 dBFS RMS sine on the left, silence on the right: 0 VU and rest.
        juce::AudioBuffer<float> audio(2, 96000);
        // A new AudioBuffer holds undefined samples, and the loop below writes only channel 0, so
        // the silence on the right comes from here.
        audio.clear();
        // A sine's peak is √2 times its RMS: 1.414 × 0.1259 gives about 0.178.
        const double amplitude = std::sqrt(2.0) * std::pow(10.0, -18.0 / 20.0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(
                0, i,
                (float)(amplitude * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / 48000.0)));
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. Its destruction at the end of this block
        // completes the file before the command opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(input.createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }
    int exitCode = 0;
    const auto output = runCli({"render", input.getFullPathName(),
                                folder.getChildFile("out.wav").getFullPathName(), "--offline"},
                               exitCode);
    // Deleted before the assertions, so a failing run leaves no folder behind.
    folder.deleteRecursively();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NEAR(numberAfter(output, "needles at end: L/M"), 1.0, 0.01) << output;
    EXPECT_EQ(numberAfter(output, ", R/S"), 0.0) << output;
}

TEST(CliBench, MeasuresEveryReferenceScenario)
{
    int exitCode = 0;
    // One round of 20 ms keeps the test short; it checks that each scenario yields a figure, not
    // how fast it is.
    const auto output = runCli({"bench", "--rounds", "1", "--round-ms", "20"}, exitCode);
    ASSERT_EQ(exitCode, 0) << output;
    for (const auto* scenario :
         {"EQ only", "Cream 6 dB, 2x", "Grit 12 dB, 2x", "Grit 18 dB, 8x", "drive 0, 2x",
          "drive 0, 8x", "Grit a, Cream b, 12 dB, 2x", "silence, Cream 6 dB, 2x"})
        EXPECT_GT(numberAfter(output, scenario), 0.0) << scenario << "\n" << output;
    EXPECT_TRUE(output.contains("silence, Cream 6 dB, 2x: ") &&
                output.contains(" % of Cream 6 dB, 2x on noise"))
        << output;

    const auto refused = runCli({"bench", "--rounds", "0"}, exitCode);
    EXPECT_NE(exitCode, 0) << refused;
}
TEST(CliBench, TimesAnInstalledLv2PeerInTheSameRounds)
{
    const juce::String calf = "http://calf.sourceforge.net/plugins/Saturator";
    // The peer is an optional install, so its absence skips the test instead of failing it.
    if (!juce::File("/usr/lib/lv2/calf.lv2").isDirectory())
        GTEST_SKIP() << "Calf plug-ins not installed (tools/setup-bench.sh installs them)";

    int exitCode = 0;
    const auto output = runCli(
        {"bench", "--rounds", "1", "--round-ms", "20", "--peer", calf, "--peer-set", "drive=6"},
        exitCode);
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(output.contains("x peer")) << output;
    // Each row: median, min, max, then the ratio to the peer, which is 1 for the peer itself.
    const auto peerRow = fieldsAfter(output, "\npeer ");
    // The line break in the label ties the match to the start of a row, past the "x peer" heading.
    ASSERT_EQ(peerRow.size(), 4) << output;
    EXPECT_EQ(peerRow[3], "1.00") << output;
    // The silence scenario's label contains this text too, so the noise row has to be printed
    // first.
    const auto creamRow = fieldsAfter(output, "Cream 6 dB, 2x");
    ASSERT_EQ(creamRow.size(), 4) << output;
    EXPECT_GT(creamRow[3].getDoubleValue(), 0.0) << output;

    // A mistyped control or plug-in must stop the bench with a message that names the problem,
    // rather than time something else.
    const auto unknownControl =
        runCli({"bench", "--rounds", "1", "--peer", calf, "--peer-set", "nonsense=1"}, exitCode);
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(unknownControl.contains("no control 'nonsense'")) << unknownControl;
    const auto unknownPlugin =
        runCli({"bench", "--rounds", "1", "--peer", "urn:velq:no-such-plugin"}, exitCode);
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(unknownPlugin.contains("no installed LV2 plug-in")) << unknownPlugin;
}

TEST(CliBench, ReportsTheMemoryOfOneInstance)
{
    int exitCode = 0;
    const auto output = runCli({"bench", "--memory"}, exitCode);
    ASSERT_EQ(exitCode, 0) << output;
    for (const auto* setting : {"48 kHz, 2x", "192 kHz, 8x"})
    {
        const auto row = fieldsAfter(output, setting);
        // Two columns are expected after the setting's name, and the size is checked before the
        // second is read.
        ASSERT_EQ(row.size(), 2) << setting << "\n" << output;
        EXPECT_GT(row[1].getDoubleValue(), 0.0) << setting << "\n" << output; // heap KiB
    }
}
} // namespace
} // namespace velq::clitest
