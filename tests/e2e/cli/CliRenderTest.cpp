/*
 * Tests render and info by running the command-line program on small WAV files and reading the
 * results back with JUCE. The fixture gives each test its own folder with a noise file, which a
 * test may replace before it renders. Successful renders are checked sample by sample or by their
 * printed report, and failed ones by their single line of output and by the files they leave
 * untouched. The info test needs no files.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace
{
using velq::test::runVelqCli;

void writeWav(const juce::File& file, int channels, int bits, const juce::AudioBuffer<float>& audio)
{
    // A JUCE output stream on an existing file appends to it, so rewriting in.wav without this
    // would leave the old file in front of the new one.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE(stream, nullptr);
    juce::WavAudioFormat wav;
    // The writer owns the released stream and completes the header when it is destroyed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.release(), 48000.0, (unsigned)channels, bits, {}, 0));
    ASSERT_NE(writer, nullptr);
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    // A file that cannot be read gives an empty buffer, so callers assert the number of samples or
    // channels before they index into it.
    if (reader == nullptr)
        return audio;
    audio.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::AudioBuffer<float> noise(int channels, int numSamples)
{
    juce::AudioBuffer<float> audio(channels, numSamples);
    // Seeded, so every run sees the same values, which lie between -0.3 and 0.3.
    juce::Random random(5);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample(ch, i, 0.6f * random.nextFloat() - 0.3f);
    return audio;
}

class CliRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created. The
        // 24000 samples written into it last 0.5 s, a length the --at cases below depend on.
        folder = juce::File::createTempFile("velq-cli-test");
        folder.createDirectory();
        input = folder.getChildFile("in.wav");
        writeWav(input, 2, 24, noise(2, 24000));
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, input;
};
} // namespace

TEST_F(CliRender, BypassReproducesTheInputDelayedByThePrintedLatency)
{
    const auto output = folder.getChildFile("out.wav");
    // Oversampling is switched on so that there is a latency to measure, and --keep-latency leaves
    // that delay in the output instead of removing it. A block of 300 is no power of two.
    const auto result =
        runVelqCli({"render", input.getFullPathName(), output.getFullPathName(), "--set",
                    "bypass=1", "--set", "osRealtime=3", "--block", "300", "--keep-latency"});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // getIntValue reads the leading digits and stops at the word after them, so "latency: 0
    // samples" would give 0.
    const auto latency =
        result.output.fromFirstOccurrenceOf("latency: ", false, false).getIntValue();
    EXPECT_GT(latency, 0) << result.output;
    EXPECT_TRUE(result.output.contains("output peak: ")) << result.output;
    EXPECT_TRUE(result.output.contains("output rms: ")) << result.output;

    const auto in = readWav(input);
    const auto out = readWav(output);
    ASSERT_EQ(out.getNumChannels(), 2);
    ASSERT_EQ(out.getNumSamples(), in.getNumSamples());
    // 20 ms at 48 kHz are 960 samples. Starting at 960 + latency keeps i - latency at 960 or more:
    // with a latency of 100, output sample 1060 is compared with input sample 960.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 960 + latency; i < out.getNumSamples(); ++i) // after the 20 ms crossfade
            ASSERT_EQ(out.getSample(ch, i), in.getSample(ch, i - latency)) << ch << ":" << i;
}

TEST_F(CliRender, OfflineUsesTheRenderChoice)
{
    const auto output = folder.getChildFile("out.wav");
    // Both runs carry the same two oversampling settings, so --offline alone decides which one
    // applies. osRealtime=0 must print no latency, and osRender=3 must print some.
    const auto realtime = runVelqCli({"render", input.getFullPathName(), output.getFullPathName(),
                                      "--set", "osRealtime=0", "--set", "osRender=3"});
    const auto offline =
        runVelqCli({"render", input.getFullPathName(), output.getFullPathName(), "--set",
                    "osRealtime=0", "--set", "osRender=3", "--offline", "--rate-check"});
    ASSERT_EQ(realtime.exitCode, 0) << realtime.output;
    ASSERT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_TRUE(realtime.output.contains("latency: 0 samples")) << realtime.output;
    EXPECT_FALSE(offline.output.contains("latency: 0 samples")) << offline.output;
    EXPECT_TRUE(offline.output.contains("x real time")) << offline.output;
}

TEST_F(CliRender, BadInputFailsWithOneLineAndLeavesNoFile)
{
    const auto textFile = folder.getChildFile("notes.wav");
    textFile.replaceWithText("this is not audio");
    const auto surround = folder.getChildFile("surround.wav");
    writeWav(surround, 3, 16, noise(3, 1000));
    const auto output = folder.getChildFile("out.wav");
    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    // The input lasts exactly 0.5 s, so a change at 0.5 falls on sample 24000, one past the last
    // sample, 23999.
    const std::pair<const char*, juce::StringArray> cases[] = {
        {"missing file", {"render", folder.getChildFile("nope.wav").getFullPathName(), out}},
        {"not a WAV", {"render", textFile.getFullPathName(), out}},
        {"more than two channels", {"render", surround.getFullPathName(), out}},
        {"unknown id", {"render", in, out, "--set", "aDrivee=3"}},
        {"out of range", {"render", in, out, "--set", "aDrive=19"}},
        {"non-numeric", {"render", in, out, "--set", "aDrive=loud"}},
        {"non-finite", {"render", in, out, "--set", "aDrive=nan"}},
        {"no value", {"render", in, out, "--set", "aDrive"}},
        {"bad block", {"render", in, out, "--block", "0"}},
        {"same file", {"render", in, in}},
        {"missing output folder",
         {"render", in, folder.getChildFile("no/such/out.wav").getFullPathName()}},
        {"one path only", {"render", in}},
        {"change past the end", {"render", in, out, "--at", "0.5", "eqMode=1"}},
        {"change at no time", {"render", in, out, "--at", "soon", "eqMode=1"}},
        {"change without a value", {"render", in, out, "--at", "0.1"}},
        {"change of an unknown id", {"render", in, out, "--at", "0.1", "eqMood=1"}},
    };
    // One case names the input as its own output, so its bytes are compared after all the runs.
    juce::MemoryBlock inputBefore;
    input.loadFileAsData(inputBefore);
    for (const auto& [description, arguments] : cases)
    {
        SCOPED_TRACE(description);
        const auto result = runVelqCli(arguments);
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.trim().indexOfChar('\n'), -1) << "not one line: " << result.output;
        EXPECT_FALSE(output.exists());
        // in.wav, notes.wav and surround.wav; a fourth file would be an output or a leftover of
        // the failed run.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 3) << "temporary file left";
    }
    juce::MemoryBlock inputAfter;
    input.loadFileAsData(inputAfter);
    EXPECT_EQ(inputAfter, inputBefore);
}

TEST_F(CliRender, TimedModeSwitchFadesOutAndInWithARaisedCosineAtItsSample)
{
    // With EQ and saturation out and no oversampling the output is the input times the
    // structural fade: 4 ms (192 samples at 48 kHz) down to silence, where the switch
    // lands, and 4 ms back, each sample at 0.5 - 0.5 cos(pi g) for a gain g moving in
    // steps of 1/192 from the switch's sample on.
    constexpr int switchSample = 12000; // 0.25 s, in the middle of a 512-sample block
    constexpr int fadeSamples = 192;
    // With a constant input of 0.5, every output sample divided by 0.5 is the gain of the fade
    // itself. This file replaces the noise from SetUp.
    juce::AudioBuffer<float> dc(2, 24000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(dc.getWritePointer(ch), 0.5f, dc.getNumSamples());
    writeWav(input, 2, 32, dc);
    const auto output = folder.getChildFile("out.wav");
    // 0.25 s at 48 kHz is sample 12000, the switchSample above; the two have to change together.
    const auto result = runVelqCli({"render", input.getFullPathName(), output.getFullPathName(),
                                    "--set", "osRealtime=0", "--set", "eqBypass=1", "--set",
                                    "satBypass=1", "--at", "0.25", "eqMode=1"});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto out = readWav(output);
    ASSERT_EQ(out.getNumSamples(), 24000);
    auto expectedGain = [&](int i)
    {
        const int k = i - switchSample; // 0 is the first faded sample
        if (k < 0 || k >= 2 * fadeSamples)
            return 1.0;
        // The first faded sample, k = 0, has g = 191/192; k = 191 reaches 0, k = 192 is back at
        // 1/192, and k = 383 is at 1 again. The fade therefore covers 384 samples.
        const double g =
            k < fadeSamples ? 1.0 - (k + 1.0) / fadeSamples : (k + 1.0 - fadeSamples) / fadeSamples;
        return 0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * g);
    };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR(out.getSample(ch, i), 0.5 * expectedGain(i), 5.0e-5) << ch << ":" << i;
    // Sample 12191 has g = 0, where 0.5 - 0.5 cos(0) is exactly 0, so this check needs no
    // tolerance.
    EXPECT_EQ(out.getSample(0, switchSample + fadeSamples - 1), 0.0f) << "silent at the switch";
}

TEST_F(CliRender, FailedRunKeepsAnExistingOutput)
{
    // Plain text stands in for an earlier render: any attempt to open or replace the file before
    // the settings are checked would change it.
    const auto output = folder.getChildFile("out.wav");
    output.replaceWithText("previous render");
    const auto result = runVelqCli(
        {"render", input.getFullPathName(), output.getFullPathName(), "--set", "aMix=200"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(output.loadFileAsString(), "previous render");
}

TEST(CliInfo, ListsEveryParameterAndTheLatencies)
{
    const auto result = runVelqCli({"info", "--rate", "44100"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // A few ids from different parts of the parameter set, not the complete list.
    for (auto* id : {"eqMode", "bOutputTrim", "aLowFreq", "osRender"})
        EXPECT_TRUE(result.output.contains(id)) << id;
    EXPECT_TRUE(result.output.contains("74|84|98|116|131|166|230|361"));
    EXPECT_TRUE(result.output.contains("latency at 44100 Hz"));
    // The spaces on both sides matter: in a list of labels such as "Off|2x|4x|8x" a bar stands
    // before 8x, so only a separate entry matches.
    EXPECT_TRUE(result.output.contains("  8x "));
}
