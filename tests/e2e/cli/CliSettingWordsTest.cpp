/*
 * Checks that settings can be given as words as well as numbers, in --set, in --at and when a
 * preset is saved. The table of words drives the main test: each word and its index are rendered
 * through the fixture, and the output bytes must agree, while different indices of one parameter
 * must differ. The other tests cover the exact refusal messages and the words that info prints.
 */
#include "SoundFiles.h"
#include "support/BuildKind.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <map>

namespace velq::test::cliwords
{
namespace
{
/** Settings under which every choice and switch changes the sound: shelves set apart on the
    two sides (so that the modes and the side "b" frequency matter), drive for the
    oversampling, the character, the vintage shelf and auto gain. */
const juce::StringArray audibleBase{"--set", "aLowGain=6",  "--set", "aHighGain=-6",
                                    "--set", "bLowGain=-3", "--set", "eqLink=0",
                                    "--set", "aDrive=12"};

// One word together with the index it must equal; the test renders both and compares the bytes.
struct WordCase
{
    const char* id;
    const char* word; // as a user types it: the label `info` prints, in any case
    int index;        // what it stands for, from the parameter table
    bool offline;     // the render oversampling choice is heard only offline
};

/** Every label of the global choices and of side a's, and each switch word, written out here
    independently of the code that reads them. */
const std::initializer_list<WordCase> wordCases{
    {"aSatType", "grit", 1, false},  {"aSatType", "CREAM", 0, false},
    {"eqMode", "m/s", 1, false},     {"eqMode", "L/R", 0, false},
    {"satMode", "M/s", 1, false},    {"satMode", "l/r", 0, false},
    {"osRealtime", "off", 0, false}, {"osRealtime", "2x", 1, false},
    {"osRealtime", "4X", 2, false},  {"osRealtime", "8x", 3, false},
    {"osRender", "OFF", 0, true},    {"osRender", "2X", 1, true},
    {"osRender", "4x", 2, true},     {"osRender", "8X", 3, true},
    {"aLowFreq", "74", 0, false},    {"aLowFreq", "84", 1, false},
    {"aLowFreq", "98", 2, false},    {"aLowFreq", "116", 3, false},
    {"aLowFreq", "131", 4, false},   {"aLowFreq", "166", 5, false},
    {"aLowFreq", "230", 6, false},   {"aLowFreq", "361", 7, false},
    {"aHighFreq", "1.6k", 0, false}, {"aHighFreq", "1.8K", 1, false},
    {"aHighFreq", "2.1k", 2, false}, {"aHighFreq", "2.5k", 3, false},
    {"aHighFreq", "3.4k", 4, false}, {"aHighFreq", "4.8k", 5, false},
    {"aHighFreq", "7.1k", 6, false}, {"aHighFreq", "18K", 7, false},
    {"bLowFreq", "361", 7, false},   {"bHighFreq", "1.6K", 0, false},
    {"vintage", "on", 1, false},     {"vintage", "Off", 0, false},
    {"autoGain", "false", 0, false}, {"autoGain", "TRUE", 1, false},
    {"bypass", "yes", 1, false},     {"bypass", "no", 0, false},
    {"eqLink", "True", 1, false},    {"satBypass", "YES", 1, false},
};

class CliSettingWords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4800 frames are 0.1 s, which keeps the many renders short; the times given to --at below
        // have to stay within it.
        ASSERT_TRUE(writeSoundFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                                   noiseSamples(2, 4800, 0.4)));
    }

    /** The output's bytes for a setting given as "id=value". */
    juce::MemoryBlock render(const juce::String& assignment, bool offline,
                             const juce::StringArray& extra = {})
    {
        // The path is shared by all renders, so the old file is deleted first and a failed run
        // returns an empty block rather than the previous bytes.
        const auto output = folder / "out.wav";
        output.deleteFile();
        // The base already sets eqLink and aDrive, so for those ids the arguments name the setting
        // twice, with the tested value second.
        auto arguments = joinArguments({{"render", folder.path("in.wav"), output.getFullPathName()},
                                        audibleBase,
                                        {"--set", assignment},
                                        extra});
        if (offline)
            arguments.add("--offline");
        const auto run = runVelqCli(arguments);
        EXPECT_EQ(run.exitCode, 0) << assignment << ": " << run.output;
        juce::MemoryBlock bytes;
        output.loadFileAsData(bytes);
        return bytes;
    }

    ScratchFolder folder;
};

TEST_F(CliSettingWords, EachLabelRendersAsItsIndexAndEachIndexSoundsDifferent)
{
    // Keyed by id and index, so only the numeric render of each index is kept for the comparison
    // between indices.
    std::map<std::pair<std::string, int>, juce::MemoryBlock> byIndex;
    for (const auto& c : casesForThisBuild(wordCases, 6))
    {
        SCOPED_TRACE(juce::String(c.id) + "=" + c.word);
        const auto byWord = render(juce::String(c.id) + "=" + c.word, c.offline);
        const auto byNumber = render(juce::String(c.id) + "=" + juce::String(c.index), c.offline);
        // 4800 frames of 2 channels at 3 bytes are 28800 bytes. Two empty blocks would otherwise
        // pass as equal.
        ASSERT_GT(byNumber.getSize(), 4800u * 6u);
        EXPECT_EQ(byWord, byNumber);
        byIndex[{c.id, c.index}] = byNumber;
    }
    // Otherwise a word that picked the wrong item could still render the same.
    for (const auto& [key, bytes] : byIndex)
        for (const auto& [otherKey, otherBytes] : byIndex)
            if (key.first == otherKey.first && key.second < otherKey.second)
            {
                // The condition takes each pair of one parameter once: the eight aLowFreq indices
                // give 28 comparisons. A parameter with a single index in the table, such as
                // eqLink, has no partner and is not compared.
                EXPECT_NE(bytes, otherBytes) << key.first << " " << key.second << " and "
                                             << otherKey.second << " sound the same";
            }
}

TEST_F(CliSettingWords, TimedChangesTakeLabelsToo)
{
    // The changes fall on samples 2400 and 3360 of the 4800, so both take effect before the end.
    // The two runs differ only in how the values are written.
    EXPECT_EQ(
        render("aDrive=12", false, {"--at", "0.05", "aSatType=Grit", "--at", "0.07", "vintage=on"}),
        render("aDrive=12", false, {"--at", "0.05", "aSatType=1", "--at", "0.07", "vintage=1"}));
}

TEST_F(CliSettingWords, PresetSaveTakesLabelsToo)
{
    // Returns the saved file as text, so two presets can be compared whole.
    const auto save = [&](const char* name, const juce::StringArray& settings)
    {
        const auto run =
            runVelqCli(joinArguments({{"preset", "save", folder.path(name)}, settings}));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return (folder / name).loadFileAsString();
    };
    // Covers three-way variety in one file: choices in mixed case, a label that looks like a
    // number with a suffix, and switch words. 7.1K is index 6 in the second list.
    const auto byWords = save("words.velqpreset",
                              {"--set", "aSatType=grit", "--set", "eqMode=M/S", "--set",
                               "aHighFreq=7.1K", "--set", "vintage=yes", "--set", "autoGain=off"});
    const auto byNumbers =
        save("numbers.velqpreset", {"--set", "aSatType=1", "--set", "eqMode=1", "--set",
                                    "aHighFreq=6", "--set", "vintage=1", "--set", "autoGain=0"});
    EXPECT_EQ(byWords, byNumbers);
    // If save ignored every --set, both files would hold the defaults and still be equal; this
    // comparison rules that out.
    EXPECT_NE(byWords, save("defaults.velqpreset", {}));
}

TEST_F(CliSettingWords, AWordThatIsNoLabelIsRefusedWithTheLabels)
{
    const auto in = folder.path("in.wav"), out = folder.path("out.wav");
    // 120 is a number, but neither a bLowFreq label nor an index from 0 to 7, so it must be
    // refused and not moved to the nearest label, 116. Likewise 2 is no value for a switch.
    const std::pair<juce::StringArray, const char*> cases[] = {
        {{"render", in, out, "--set", "aSatType=Gritty"},
         "value of 'aSatType' must be one of Cream|Grit or an index from 0 to 1, got 'Gritty'"},
        {{"render", in, out, "--set", "osRealtime=16x"},
         "value of 'osRealtime' must be one of Off|2x|4x|8x or an index from 0 to 3, got '16x'"},
        {{"render", in, out, "--set", "aHighFreq=7k"},
         "value of 'aHighFreq' must be one of 1.6k|1.8k|2.1k|2.5k|3.4k|4.8k|7.1k|18k or an index "
         "from 0 to 7, got '7k'"},
        {{"render", in, out, "--set", "bLowFreq=120"},
         "value of 'bLowFreq' must be one of 74|84|98|116|131|166|230|361 or an index from 0 to "
         "7, got '120'"},
        {{"render", in, out, "--set", "vintage=maybe"},
         "value of 'vintage' must be off|on, false|true, no|yes or 0|1, got 'maybe'"},
        {{"render", in, out, "--set", "bypass=2"},
         "value of 'bypass' must be off|on, false|true, no|yes or 0|1, got '2'"},
        // Numbers keep their old messages.
        {{"render", in, out, "--set", "aDrive=loud"}, "value of 'aDrive' is not a number: 'loud'"},
        {{"render", in, out, "--set", "aDrive=19"}, "value of 'aDrive' is out of range 0 to 18"},
        {{"render", in, out, "--at", "0.01", "eqMode=X/Y"},
         "value of 'eqMode' must be one of L/R|M/S or an index from 0 to 1, got 'X/Y'"},
        {{"preset", "save", folder.path("p.velqpreset"), "--set", "satMode=mid"},
         "value of 'satMode' must be one of L/R|M/S or an index from 0 to 1, got 'mid'"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(message);
        const auto run = runVelqCli(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // The whole trimmed output has to equal the message, so a second line or a prefix would
        // fail the case.
        EXPECT_EQ(run.output.trim(), message);
        // The cases either render or save a preset, so both possible results are checked each
        // time. Neither file is deleted in the loop, so a leftover also fails the cases after it.
        EXPECT_FALSE((folder / "out.wav").exists() || (folder / "p.velqpreset").exists());
    }
}

TEST(CliInfoWords, ShowsTheWordsSetTakes)
{
    const auto run = runVelqCli({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto* words : {"Cream|Grit", "Off|2x|4x|8x", "L/R|M/S",
                              "1.6k|1.8k|2.1k|2.5k|3.4k|4.8k|7.1k|18k", "off|on"})
        EXPECT_TRUE(run.output.contains(words)) << words;
    // Finds the line of one parameter. The space after the id keeps it from matching a longer id
    // that starts the same way, and an id that is not found gives an empty string, which fails the
    // checks below.
    const auto line = [&](const char* id)
    {
        for (const auto& l : juce::StringArray::fromLines(run.output))
            if (l.startsWith(juce::String(id) + " "))
                return l;
        return juce::String();
    };
    // The space before the value shows that it stands alone at the end of the line; the tail of a
    // label list, such as "|4x", would not match.
    EXPECT_TRUE(line("osRender").trimEnd().endsWith(" 4x")) << line("osRender");
    EXPECT_TRUE(line("aHighFreq").trimEnd().endsWith(" 3.4k")) << line("aHighFreq");
    EXPECT_TRUE(line("autoGain").trimEnd().endsWith(" on")) << line("autoGain");
    EXPECT_TRUE(line("aMix").trimEnd().endsWith(" 100")) << line("aMix");
}
} // namespace
} // namespace velq::test::cliwords
