/*
 * Tests the preset commands, and render's --preset option, by running the command-line program.
 * The fixture writes one fixed noise file into a temporary folder, and its render() returns the
 * bytes of an output file, so two ways of asking for the same sound can be compared byte for byte.
 * The tests for listing and saving look at the printed text and the saved XML instead, and the
 * test for bad requests compares the folder's contents before and after each run.
 */
#include "support/CliRunner.h"
#include "unit/presets/PresetTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace velq::test::presets;

namespace cli_preset_test
{
using velq::test::runVelqCli;

// Trimming drops the final line break, so "error\n" counts as one line, while empty output and
// "a\nb" do not.
bool isOneLine(const juce::String& text)
{
    return text.trim().isNotEmpty() && !text.trim().containsChar('\n');
}

void writeNoiseWav(const juce::File& file)
{
    juce::AudioBuffer<float> audio(2, 12000);
    // The fixed seed gives every test the same noise: values from -0.25 to 0.25, a quarter of a
    // second at 48 kHz.
    juce::Random random(3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(ch, i, 0.5f * random.nextFloat() - 0.25f);
    juce::WavAudioFormat wav;
    // The stream is released because the writer takes ownership of it and deletes it.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    // The writer completes the WAV header when it is destroyed at the end of this function, so the
    // file is ready only after the return.
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

class CliPreset : public ::testing::Test
{
protected:
    void SetUp() override { writeNoiseWav(input); }

    /** Renders the input with extra arguments and returns the output file's bytes. */
    juce::MemoryBlock render(const juce::StringArray& extra)
    {
        // Every call uses the same path and deletes the old file first, so a failed render cannot
        // hand back the bytes of an earlier one. The status is checked with EXPECT because ASSERT
        // needs a function that returns void.
        const auto output = folder / "out.wav";
        output.deleteFile();
        juce::StringArray arguments{"render", input.getFullPathName(), output.getFullPathName()};
        arguments.addArray(extra);
        const auto result = runVelqCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return bytesOf(output);
    }

    // Must stay declared before input, whose initialiser uses it.
    TemporaryFolder folder;
    juce::File input = folder / "in.wav";
};
} // namespace cli_preset_test

using namespace cli_preset_test;

TEST_F(CliPreset, ListShowsFactoryThenUserPresets)
{
    writeBytes(folder / "Drums/Kick/Punch.velqpreset", presetText(param("aDrive", "3")));
    const auto result = runVelqCli({"preset", "list", "--folder", folder.get().getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto lines = juce::StringArray::fromLines(result.output.trim());
    // One header line, seven factory presets and the one user preset written above. An entry's
    // index is its line number less one, so index 7 stands in lines[8].
    ASSERT_EQ(lines.size(), 9) << result.output;
    EXPECT_EQ(lines[0], "index\tkey\tname\tcategory");
    EXPECT_EQ(lines[1], "0\tfactory:General/Default\tDefault\tGeneral");
    EXPECT_EQ(lines[6], "5\tfactory:Master/Wide Air MS\tWide Air MS\tMaster");
    EXPECT_EQ(lines[8], "7\tuser:" + (folder / "Drums/Kick/Punch.velqpreset").getFullPathName() +
                            "\tPunch\tDrums/Kick");
}

TEST_F(CliPreset, SaveWritesAPresetWithTheGivenValues)
{
    // The name is given with .xml, but the file must appear as Mine.velqpreset, and no Mine.xml
    // may be left beside it.
    const auto result =
        runVelqCli({"preset", "save", (folder / "Mine.xml").getFullPathName(), "--preset",
                    "Cream Glue", "--set", "aDrive=9.5", "--set", "bypass=1"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto file = folder / "Mine.velqpreset";
    EXPECT_TRUE(result.output.contains(file.getFullPathName())) << result.output;
    EXPECT_FALSE((folder / "Mine.xml").exists());

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    std::map<juce::String, double> values;
    for (auto* p : xml->getChildWithTagNameIterator("PARAM"))
        values[p->getStringAttribute("id")] = p->getDoubleAttribute("value");
    // Counted before the lookups below, because operator[] on a map inserts an id that is missing.
    EXPECT_EQ(values.size(), 23u);
    EXPECT_NEAR(values["aDrive"], 9.5, 1e-5);
    // Only aDrive was overridden, so 6.8 has to come from the named preset. bypass was set as
    // well, yet it must not be stored.
    EXPECT_NEAR(values["bDrive"], 6.8, 1e-5);
    EXPECT_NEAR(values["vintage"], 1.0, 1e-9);
    EXPECT_EQ(values.count("bypass"), 0u);
}

TEST_F(CliPreset, BadRequestsFailWithOneLine)
{
    // A plain file with this name makes "blocker/x.velqpreset" impossible to create, since its
    // parent is not a folder.
    writeBytes(folder / "blocker", "file");
    writeBytes(folder / "broken.velqpreset", "<PARAMETERS><PARAM");
    const auto out = (folder / "out.wav").getFullPathName();
    // Taken after the helper files are written, so any difference found later was made by one of
    // the runs.
    const auto before = folder.contents();
    const std::pair<const char*, juce::StringArray> cases[] = {
        {"unwritable save",
         {"preset", "save", (folder / "blocker/x.velqpreset").getFullPathName()}},
        {"save without file", {"preset", "save"}},
        {"save with bad value",
         {"preset", "save", (folder / "y").getFullPathName(), "--set", "aMix=300"}},
        {"unknown sub-command", {"preset", "delete"}},
        {"render unknown preset", {"render", input.getFullPathName(), out, "--preset", "Loud"}},
        {"render damaged preset",
         {"render", input.getFullPathName(), out, "--preset",
          (folder / "broken.velqpreset").getFullPathName()}},
        {"render preset without name", {"render", input.getFullPathName(), out, "--preset"}},
    };
    for (const auto& [description, arguments] : cases)
    {
        SCOPED_TRACE(description);
        const auto result = runVelqCli(arguments);
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_TRUE(isOneLine(result.output)) << result.output;
        EXPECT_EQ(folder.contents(), before) << "nothing may be written";
    }
}

TEST_F(CliPreset, RenderWithAPresetEqualsRenderWithItsValues)
{
    // These values must match what the preset changes; if the factory preset is edited, this list
    // has to follow. The same bytes are then expected from its name in any case, its factory key,
    // a saved file's path and that path as a user key.
    const auto bySettings = render({"--set", "aDrive=6.8", "--set", "bDrive=6.8", "--set",
                                    "aMix=74.4", "--set", "bMix=74.4", "--set", "vintage=1"});
    ASSERT_GT(bySettings.getSize(), 1000u);
    // Without this, a --preset option that was ignored would go unnoticed if the values made no
    // difference to the output.
    EXPECT_NE(render({}), bySettings) << "the preset's values must be audible";
    EXPECT_EQ(render({"--preset", "cream glue"}), bySettings);
    EXPECT_EQ(render({"--preset", "factory:Saturation/Cream Glue"}), bySettings);
    const auto glue = folder / "Glue.velqpreset";
    ASSERT_EQ(
        runVelqCli({"preset", "save", glue.getFullPathName(), "--preset", "Cream Glue"}).exitCode,
        0);
    EXPECT_EQ(render({"--preset", glue.getFullPathName()}), bySettings);
    EXPECT_EQ(render({"--preset", "user:" + glue.getFullPathName()}), bySettings);
}

TEST_F(CliPreset, RenderAppliesAPresetFileBeforeSingleValues)
{
    const auto quiet = folder / "Quiet.velqpreset";
    ASSERT_EQ(
        runVelqCli({"preset", "save", quiet.getFullPathName(), "--set", "inputTrim=-6"}).exitCode,
        0);
    const auto plain = render({});
    const auto trimmed = render({"--set", "inputTrim=-6"});
    ASSERT_NE(trimmed, plain);
    EXPECT_EQ(render({"--preset", quiet.getFullPathName()}), trimmed);
    // Setting inputTrim back to 0 must give the plain render. If the preset were applied after the
    // single values, its -6 would win and the result would equal the trimmed one.
    EXPECT_EQ(render({"--preset", quiet.getFullPathName(), "--set", "inputTrim=0"}), plain);
}
