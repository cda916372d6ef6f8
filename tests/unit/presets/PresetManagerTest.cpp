/*
 * Checks the preset manager from outside: its list of factory and user entries, the keys that name
 * them, and what applying a preset, resetting or setting one parameter does to a processor. The
 * expected factory presets stand in a table here and are compared with what the manager lists and
 * applies. A manager lists its folder on construction, so tests write files first and build it
 * afterwards, or call refresh() to see later changes. A listener counts host gestures, and one
 * separate test fixes which parameter ids belong in presets.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"
#include "presets/WorkflowParameters.h"

#include <filesystem>
#include <vector>

using namespace velq::test;
using namespace velq::test::presets;

namespace preset_manager_test
{
// The values are just the departures from the defaults, so an empty map, as in Default, stands for
// a full reset of the musical parameters.
struct FactoryEntry
{
    const char* name;
    const char* category;
    Values values;
};

// The factory table as the product defines it, typed in independently of the code.
const std::vector<FactoryEntry> factoryTable{
    {"Default", "General", {}},
    {"Clean Bax Lift",
     "Master",
     {{"aDrive", 1},
      {"bDrive", 1},
      {"aHighGain", 1.2f},
      {"bHighGain", 1.2f},
      {"aHighFreq", 5},
      {"bHighFreq", 5},
      {"aLowGain", 1.4f},
      {"bLowGain", 1.4f},
      {"aLowFreq", 3},
      {"bLowFreq", 3}}},
    {"Cream Glue",
     "Saturation",
     {{"aDrive", 6.8f},
      {"bDrive", 6.8f},
      {"aMix", 74.4f},
      {"bMix", 74.4f},
      {"aSatType", 0},
      {"bSatType", 0},
      {"vintage", 1}}},
    {"Grit Console Push",
     "Saturation",
     {{"aDrive", 8.8f},
      {"bDrive", 8.8f},
      {"aHighGain", 0.2f},
      {"bHighGain", 0.2f},
      {"aLowGain", 0.4f},
      {"bLowGain", 0.4f},
      {"aMix", 58},
      {"bMix", 58},
      {"aSatType", 1},
      {"bSatType", 1},
      {"aOutputTrim", -0.8f},
      {"bOutputTrim", -0.8f}}},
    {"Cream Sheen",
     "Saturation",
     {{"aDrive", 3.7f},
      {"bDrive", 3.7f},
      {"aHighFreq", 6},
      {"bHighFreq", 6},
      {"aHighGain", 1.1f},
      {"bHighGain", 1.1f},
      {"aLowGain", 0.6f},
      {"bLowGain", 0.6f},
      {"aMix", 58},
      {"bMix", 58},
      {"aSatType", 0},
      {"bSatType", 0}}},
    {"Wide Air MS",
     "Master",
     {{"eqMode", 1},
      {"eqLink", 0},
      {"aHighGain", 0.5f},
      {"bHighGain", 2.6f},
      {"aHighFreq", 5},
      {"bHighFreq", 7},
      {"aLowFreq", 4},
      {"bLowFreq", 7},
      {"aLowGain", 1.7f},
      {"bLowGain", 0.7f}}},
    {"Subtle Master Polish",
     "Master",
     {{"aHighGain", 0.6f},
      {"bHighGain", 0.6f},
      {"aHighFreq", 6},
      {"bHighFreq", 6},
      {"aLowFreq", 1},
      {"bLowFreq", 1},
      {"aLowGain", 0.8f},
      {"bLowGain", 0.8f},
      {"aDrive", 1},
      {"bDrive", 1},
      {"aMix", 45},
      {"bMix", 45},
      {"aSatType", 0},
      {"bSatType", 0}}},
};

class GestureCounter : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++begins;
        // The open count is raised before the comparison, so maxOpen records the deepest nesting
        // seen. A result of 1 means that every gesture ended before the next one began.
        maxOpen = std::max(maxOpen, ++open);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
    {
        ++ends;
        --open;
    }

    int changes = 0, begins = 0, ends = 0, open = 0, maxOpen = 0;
};

class PresetManager : public ::testing::Test
{
protected:
    VelqAudioProcessor processor;
    TemporaryFolder folder;

    VelqPresetManager makeManager() { return VelqPresetManager(processor.apvts, folder.get()); }
};
} // namespace preset_manager_test

using namespace preset_manager_test;

TEST_F(PresetManager, FactoryEntriesComeFirstInTableOrderWithStableKeys)
{
    auto manager = makeManager();
    ASSERT_EQ(manager.getFactoryCount(), 7);
    ASSERT_EQ(manager.getPresets().size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        const auto& entry = manager.getPresets()[i];
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.name, factoryTable[(size_t)i].name);
        EXPECT_EQ(entry.category, factoryTable[(size_t)i].category);
        EXPECT_TRUE(entry.isFactory);
        EXPECT_EQ(entry.file, juce::File());
        EXPECT_EQ(manager.getPresetKey(i), juce::String("factory:") +
                                               factoryTable[(size_t)i].category + "/" +
                                               factoryTable[(size_t)i].name);
        EXPECT_EQ(manager.indexOfKey(manager.getPresetKey(i)), i);
    }
    EXPECT_EQ(manager.getPresetKey(1), "factory:Master/Clean Bax Lift");
}

TEST_F(PresetManager, EachFactoryPresetSetsItsValuesOverDefaultsAndLeavesWorkflowAlone)
{
    auto manager = makeManager();
    for (int i = 0; i < (int)factoryTable.size(); ++i)
    {
        SCOPED_TRACE(factoryTable[(size_t)i].name);
        // Starting away from the defaults matters: on a fresh processor, a preset that failed to
        // reset the parameters it doesn't list would still pass.
        setEverythingAwayFromDefaults(processor);
        const auto before = snapshot(processor);
        ASSERT_TRUE(manager.applyPreset(i));
        expectPresetResult(processor, factoryTable[(size_t)i].values, before);
    }
}

TEST_F(PresetManager, WideAirMsKeepsTheSidesApartInMidSide)
{
    auto manager = makeManager();
    // Entry 5 is the table row that turns eqLink off. Mirroring one side to the other while
    // applying it would make the pairs below equal and lose the mid/side settings.
    ASSERT_TRUE(manager.applyPreset(5));
    EXPECT_EQ(getParameter(processor, "eqMode"), 1.0f);
    EXPECT_EQ(getParameter(processor, "eqLink"), 0.0f);
    for (auto* base : {"HighGain", "HighFreq", "LowGain", "LowFreq"})
        EXPECT_NE(getParameter(processor, juce::String("a") + base),
                  getParameter(processor, juce::String("b") + base))
            << base;
}

TEST_F(PresetManager, EveryChangeIsACompleteHostGesture)
{
    auto manager = makeManager();
    GestureCounter counter;
    processor.addListener(&counter);
    manager.applyPreset(3);
    manager.setParameter("aMix", 20.0f);
    // The processor keeps a plain pointer to the listener and outlives this local counter, so the
    // counter has to be removed before the test body ends.
    processor.removeListener(&counter);

    // Applying resets the musical parameters, one gesture each, and then sets the listed ones.
    // That gives 28 - 5 = 23 resets, 12 values for entry 3 and 1 for the separate setParameter
    // call, 36 in all. A parameter touched by both steps counts twice, and a reset counts even
    // when the value is already at its default.
    const int musicalCount = 28 - (int)workflowIds().size();
    const int expected = musicalCount + (int)factoryTable[3].values.size() + 1;
    EXPECT_EQ(counter.begins, expected);
    EXPECT_EQ(counter.ends, expected);
    EXPECT_EQ(counter.maxOpen, 1) << "gestures must not overlap";
}

TEST_F(PresetManager, ListsUserFilesByCaseInsensitivePathWithFolderCategories)
{
    for (auto* path : {"Soft.velqpreset", "Drums/Kick/Punch.velqpreset", "b.velqpreset",
                       "A.velqpreset", "Bass.velqpreset", "Drums/x.velqpreset", "Keys.velqpreset",
                       // never listed: other extensions, wherever they lie
                       "notes.txt", "Drums/y.velqpreset.bak", "Drums/Kick/z.xml", "velqpreset"})
        writeBytes(folder / path, "x"); // contents are not read when listing
    (folder / "Folder.velqpreset").createDirectory();

    TemporaryFolder outside;
    writeBytes(outside / "Far.velqpreset", "x");
    // The target is the first argument and the link the second. Far.velqpreset becomes reachable
    // below the user folder this way, and its absence from the expected list shows that linked
    // folders are not followed.
    std::filesystem::create_directory_symlink(outside.get().getFullPathName().toStdString(),
                                              (folder / "Linked").getFullPathName().toStdString());

    auto manager = makeManager();
    // The order follows the whole path without regard to case: b.velqpreset precedes
    // Bass.velqpreset because '.' sorts before 'a', and Drums/Kick/Punch precedes Drums/x because
    // 'k' sorts before 'x'. The category is the folder part of the relative path, empty at the top
    // level.
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"A", ""},      {"b", ""},    {"Bass", ""}, {"Punch", "Drums/Kick"},
        {"x", "Drums"}, {"Keys", ""}, {"Soft", ""}};
    const std::vector<juce::String> expectedPaths{
        "A.velqpreset",       "b.velqpreset",    "Bass.velqpreset", "Drums/Kick/Punch.velqpreset",
        "Drums/x.velqpreset", "Keys.velqpreset", "Soft.velqpreset"};
    ASSERT_EQ(manager.getFactoryCount(), 7);
    ASSERT_EQ(manager.getPresets().size(), 7 + (int)expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const int index = 7 + (int)i;
        const auto& entry = manager.getPresets()[index];
        SCOPED_TRACE(expectedPaths[i]);
        EXPECT_EQ(entry.name, expected[i].first);
        EXPECT_EQ(entry.category, expected[i].second);
        EXPECT_FALSE(entry.isFactory);
        EXPECT_EQ(entry.file, folder / expectedPaths[i]);
        EXPECT_EQ(manager.getPresetKey(index),
                  "user:" + (folder / expectedPaths[i]).getFullPathName());
    }
}

TEST_F(PresetManager, ListChangesOnlyOnRefresh)
{
    auto manager = makeManager();
    writeBytes(folder / "Later.velqpreset", "x");
    EXPECT_EQ(manager.getPresets().size(), 7);
    manager.refresh();
    ASSERT_EQ(manager.getPresets().size(), 8);
    EXPECT_EQ(manager.getPresets()[7].name, "Later");
    EXPECT_EQ(manager.getFactoryCount(), 7);
}

TEST_F(PresetManager, MissingFolderGivesTheFactoryPresetsOnly)
{
    for (const auto& missing : {folder / "missing", juce::File()})
    {
        VelqPresetManager manager(processor.apvts, missing);
        EXPECT_EQ(manager.getPresets().size(), 7);
        EXPECT_EQ(manager.getFactoryCount(), 7);
        EXPECT_FALSE((folder / "missing").exists()) << "refresh must not create the folder";
    }
}

TEST_F(PresetManager, KeysOutsideTheListAreEmpty)
{
    writeBytes(folder / "One.velqpreset", "x");
    auto manager = makeManager();
    ASSERT_EQ(manager.getPresets().size(), 8);
    // Seven factory entries and one user entry make 7 the last valid index, so 8 is the first one
    // past the end.
    for (int index : {-1, 8, 1000})
        EXPECT_TRUE(manager.getPresetKey(index).isEmpty()) << index;
    EXPECT_EQ(manager.indexOfKey("factory:Master/Nothing"), -1);
    EXPECT_EQ(manager.indexOfKey(""), -1);
    EXPECT_FALSE(manager.applyPreset(-1));
    EXPECT_FALSE(manager.applyPreset(8));
}

TEST_F(PresetManager, DefaultFolderIsVelqPresetsInTheUserConfigFolder)
{
#if JUCE_LINUX
    // On Linux, JUCE takes the config folder from this file when it sets XDG_CONFIG_HOME, and the
    // fixed path below would then not apply.
    if (juce::File("~/.config/user-dirs.dirs").loadFileAsString().contains("XDG_CONFIG_HOME"))
        GTEST_SKIP() << "config folder moved by user-dirs.dirs";
    const auto expected = juce::File("~/.config/VELQ/Presets");
    // This path lies in the real home folder of whoever runs the test and may already exist, so
    // existence is compared before and after instead of being required to be false.
    const bool existedBefore = expected.exists();
    EXPECT_EQ(VelqPresetManager::defaultUserPresetDirectory(), expected);
    VelqPresetManager manager(processor.apvts);
    EXPECT_EQ(manager.getUserPresetDirectory(), expected);
    EXPECT_EQ(expected.exists(), existedBefore) << "listing must not create the folder";
#else
    GTEST_SKIP() << "the folder is checked on Linux";
#endif
}

TEST_F(PresetManager, SetParameterClampsAndIgnoresWhatItCannotUse)
{
    auto manager = makeManager();
    // Finite values outside a range land on the nearest limit: 150 becomes 100 and 16.01 becomes
    // 16, while 16 itself passes unchanged.
    const struct
    {
        const char* id;
        float value;
        float expected;
    } cases[] = {
        {"aMix", 150.0f, 100.0f},        {"aMix", -3.0f, 0.0f},          {"aMix", 42.0f, 42.0f},
        {"inputTrim", -1.0e30f, -12.0f}, {"bLowFreq", 9.0f, 7.0f},       {"eqMode", -1.0f, 0.0f},
        {"bOutputTrim", 16.0f, 16.0f},   {"bOutputTrim", 16.01f, 16.0f},
    };
    for (const auto& c : cases)
    {
        manager.setParameter(c.id, c.value);
        EXPECT_NEAR(getParameter(processor, c.id), c.expected, 1.0e-4f) << c.id << " " << c.value;
    }

    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    // Infinity is ignored rather than clamped, which would have moved aMix to 100. NaN compares
    // false with every limit, so a plain range check by comparison could let it through. Ids are
    // case-sensitive, which makes AMIX as unknown as the empty string.
    manager.setParameter("aMix", std::numeric_limits<float>::quiet_NaN());
    manager.setParameter("aMix", std::numeric_limits<float>::infinity());
    manager.setParameter("aDrive", -std::numeric_limits<float>::infinity());
    manager.setParameter("nothing", 1.0f);
    manager.setParameter("AMIX", 1.0f);
    manager.setParameter("", 1.0f);
    EXPECT_EQ(snapshot(processor), before);
}

TEST_F(PresetManager, ResetRestoresMusicalDefaultsAndLeavesWorkflowAlone)
{
    auto manager = makeManager();
    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    manager.resetMusicalParametersToDefaults();
    expectPresetResult(processor, {}, before);
    // The two links count as musical and return to 1, while bypass and osRealtime keep the values
    // that setEverythingAwayFromDefaults gave them.
    EXPECT_EQ(getParameter(processor, "eqLink"), 1.0f);
    EXPECT_EQ(getParameter(processor, "satLink"), 1.0f);
    EXPECT_EQ(getParameter(processor, "bypass"), 1.0f);
    EXPECT_EQ(getParameter(processor, "osRealtime"), 3.0f);
}

TEST(PresetWorkflowParameters, ListAndCaseSensitiveRule)
{
    // Comparing two StringArrays includes the order of the ids, not just their presence.
    EXPECT_EQ(velq::workflowParameterIds(),
              juce::StringArray({"osRealtime", "osRender", "eqBypass", "satBypass", "bypass"}));
    // Only the exact spelling of a workflow id is excluded, so "Bypass" and "bypass " with a
    // trailing space count as other ids. Unknown ids are stored too, in line with the writer
    // keeping parameters it doesn't know.
    const std::pair<const char*, bool> cases[] = {
        {"osRealtime", false}, {"osRender", false}, {"eqBypass", false}, {"satBypass", false},
        {"bypass", false},     {"Bypass", true},    {"BYPASS", true},    {"osrealtime", true},
        {"bypass ", true},     {"eqLink", true},    {"satLink", true},   {"inputTrim", true},
        {"eqMode", true},      {"nothing", true},   {"", true},
    };
    for (const auto& [id, stored] : cases)
        EXPECT_EQ(velq::shouldStoreInPreset(id), stored) << "'" << id << "'";
}

TEST_F(PresetManager, UserEntryAppliesThroughItsFileAndDamagedFilesChangeNothing)
{
    writeBytes(folder / "Good.velqpreset", presetText(param("aDrive", "9") + param("bMix", "12")));
    // The closing root tag is missing, although the one PARAM is complete. A reader that applied
    // entries while parsing would already have changed aDrive before noticing the damage.
    writeBytes(folder / "Hurt.velqpreset", "<PARAMETERS><PARAM id=\"aDrive\" value=\"3\"/>");
    auto manager = makeManager();
    // Seven factory entries and two files: the damaged one is listed as well, because listing
    // doesn't look at contents. Good sorts before Hurt, which gives them indexes 7 and 8.
    ASSERT_EQ(manager.getPresets().size(), 9);
    ASSERT_EQ(manager.getPresets()[7].name, "Good");

    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    // The failing preset goes first, so the processor is still in its starting state and the same
    // snapshot serves the successful load below.
    EXPECT_FALSE(manager.applyPreset(8));
    EXPECT_EQ(snapshot(processor), before);

    EXPECT_TRUE(manager.applyPreset(7));
    expectPresetResult(processor, {{"aDrive", 9.0f}, {"bMix", 12.0f}}, before);
}
