/*
 * Drives the preset browser against a real processor and a temporary user folder, covering
 * restoring, loading, stepping, the menu and saving. The browser works through the manager, which
 * applies presets to the processor's parameters and lists the user folder, while the selected key
 * is kept in the processor's state. Tests read the result back from the browser, the state and
 * parameter snapshots. The save dialog and the failure message are callbacks that the fixture
 * fills in, so no window opens.
 */
#include "editor/PresetBrowser.h"
#include "support/ProcessorFixture.h"
#include "unit/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

using velq::editor::PresetBrowser;
using velq::test::getParameter;
using velq::test::setParameter;
using namespace velq::test::presets;

namespace preset_browser_test
{
/** The menu as indented text: submenus end in " >", ticks in " *", headers start "# ". */
void describe(const juce::PopupMenu& menu, juce::String& text, const juce::String& indent = {})
{
    // Separators and headers are told apart before submenus and plain entries, and a submenu is
    // written by calling this function again with two more spaces of indent. The number in
    // brackets is the item ID, which is the preset's list index plus one.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            text << indent << "---\n";
        else if (item.isSectionHeader)
            text << indent << "# " << item.text << "\n";
        else if (item.subMenu != nullptr)
        {
            text << indent << item.text << " >\n";
            describe(*item.subMenu, text, indent + "  ");
        }
        else
            text << indent << item.text << (item.isTicked ? " *" : "") << " [" << item.itemID << "]"
                 << (item.isEnabled ? "" : " disabled") << "\n";
    }
}

juce::String describe(const juce::PopupMenu& menu)
{
    juce::String text;
    describe(menu, text);
    return text;
}

class PresetBrowserTest : public ::testing::Test
{
protected:
    // The order of these members matters: the manager refers to the processor's parameters and the
    // browser to the manager, so each is built after what it uses and destroyed before it.
    VelqAudioProcessor processor;
    TemporaryFolder folder;
    VelqPresetManager manager{processor.apvts, folder.get()};
    PresetBrowser browser{manager};
    juce::StringArray failures;
    juce::File suggested;

    PresetBrowserTest()
    {
        browser.reportSaveFailure = [this](const juce::String& title, const juce::String& message)
        { failures.add(title + "|" + message); };
    }

    void step(int direction)
    {
        // The callback reports whether the preset at that index loaded. A false answer sends the
        // browser on to the next entry in the same direction.
        browser.selectRelativePreset(direction, [this](int i) { return browser.loadPreset(i); });
    }

    /** The save button's whole path, with the dialog answering `answer`. */
    void save(const juce::File& answer)
    {
        // The reply comes at once, inside the call, where a real dialog would answer later. The
        // handler refers to this call's answer, so it is good only for the save started below and
        // is set anew each time.
        browser.askForSaveFile = [&](const juce::File& offered, auto reply)
        {
            suggested = offered;
            reply(answer);
        };
        browser.saveUserPreset();
    }

    void writeUserPreset(const juce::String& relativePath, const std::string& params)
    {
        writeBytes(folder / relativePath, presetText(params));
    }

    juce::String storedKey() const
    {
        return processor.apvts.state.getProperty("selectedPresetKey").toString();
    }
};
} // namespace preset_browser_test

using namespace preset_browser_test;

TEST_F(PresetBrowserTest, ReopeningFindsTheStoredSelectionWithoutChangingParameters)
{
    // The drive is set by hand so that reapplying the preset would show up in the snapshot.
    // Restoring must only find the entry, or reopening the editor would throw away the user's
    // changes.
    setParameter(processor, "aDrive", 2.0f);
    processor.apvts.state.setProperty("selectedPresetKey", "factory:Saturation/Cream Glue",
                                      nullptr);
    const auto before = snapshot(processor);
    int told = 0;
    browser.onSelectionChanged = [&] { ++told; };
    browser.restoreSelection();
    EXPECT_EQ(browser.getCurrentPresetIndex(), 2);
    EXPECT_EQ(browser.currentPresetName(), "Cream Glue");
    EXPECT_EQ(snapshot(processor), before);
    EXPECT_GE(told, 1);

    // A key that names nothing any more (a deleted user file) selects the first entry.
    processor.apvts.state.setProperty("selectedPresetKey", "user:/gone/Old.velqpreset", nullptr);
    PresetBrowser reopened(manager);
    reopened.restoreSelection();
    EXPECT_EQ(reopened.getCurrentPresetIndex(), 0);
    EXPECT_EQ(reopened.currentPresetName(), "Default");
    // Falling back to the first entry is only what the list shows. The stored key is kept as it
    // was and not replaced by the key of "Default".
    EXPECT_EQ(reopened.getSelectedPresetKey(), "user:/gone/Old.velqpreset");
}

TEST_F(PresetBrowserTest, LoadingSelectsAndStoresTheKeyAndRefusesWhatItCannotRead)
{
    ASSERT_TRUE(browser.loadPreset(3));
    EXPECT_EQ(browser.getCurrentPresetIndex(), 3);
    EXPECT_EQ(storedKey(), "factory:Saturation/Grit Console Push");
    EXPECT_NEAR(getParameter(processor, "aDrive"), 8.8f, 1.0e-4f);

    writeBytes(folder / "Broken.velqpreset", "<PARAMETERS><PARAM id=\"aDrive\"");
    // The list has to be read again before the new file has an index. The seven factory presets
    // take 0 to 6, so the broken file is 7 and 8 lies past the end.
    browser.refreshAndRefind();
    const auto before = snapshot(processor);
    EXPECT_FALSE(browser.loadPreset(7)); // picked from the menu: silently not applied
    EXPECT_FALSE(browser.loadPreset(8));
    EXPECT_FALSE(browser.loadPreset(-1));
    EXPECT_EQ(snapshot(processor), before);
    EXPECT_EQ(browser.getCurrentPresetIndex(), 3);
    EXPECT_EQ(storedKey(), "factory:Saturation/Grit Console Push");
}

TEST_F(PresetBrowserTest, SteppingWrapsBothWays)
{
    browser.restoreSelection();
    ASSERT_TRUE(browser.loadPreset(6)); // "Subtle Master Polish", the last factory preset
    step(+1);
    EXPECT_EQ(browser.currentPresetName(), "Default");
    step(-1);
    EXPECT_EQ(browser.currentPresetName(), "Subtle Master Polish");

    // No refresh is asked for after these files are written, so the browser has to notice them
    // itself. They are listed by relative path: "Drums/Alpha" at 7 and "Zed" last at 8.
    writeUserPreset("Zed.velqpreset", param("aMix", "12"));
    writeUserPreset("Drums/Alpha.velqpreset", param("aMix", "34"));
    ASSERT_TRUE(browser.loadPreset(0));
    step(-1); // "<" on "Default" goes to the last user preset
    EXPECT_EQ(browser.currentPresetName(), "Zed");
    EXPECT_NEAR(getParameter(processor, "aMix"), 12.0f, 1.0e-4f);
    EXPECT_EQ(storedKey(), "user:" + (folder / "Zed.velqpreset").getFullPathName());
    step(+1);
    EXPECT_EQ(browser.currentPresetName(), "Default");
}

TEST_F(PresetBrowserTest, SteppingSkipsEntriesThatFailAndLeavesWorkflowAlone)
{
    writeUserPreset("A.velqpreset", param("aMix", "12"));
    writeBytes(folder / "B.velqpreset", "not a preset");
    writeUserPreset("C.velqpreset", param("aMix", "56"));
    // This file has the same shape as A and C apart from its version attribute, which is enough to
    // have it refused.
    writeBytes(folder / "D.velqpreset", presetText(param("aMix", "1"), " velqPresetVersion=\"3\""));
    // These two settings are moved before any preset is loaded, so the checks further down show
    // that neither the user presets nor "Default" touch them.
    setParameter(processor, "bypass", 1.0f);
    setParameter(processor, "osRealtime", 3.0f);
    browser.restoreSelection();

    ASSERT_TRUE(browser.loadPreset(7)); // A
    step(+1);
    EXPECT_EQ(browser.currentPresetName(), "C");
    EXPECT_NEAR(getParameter(processor, "aMix"), 56.0f, 1.0e-4f);
    step(+1); // D is refused too: on to the first factory preset
    EXPECT_EQ(browser.currentPresetName(), "Default");
    step(-1);
    EXPECT_EQ(browser.currentPresetName(), "C");
    EXPECT_EQ(getParameter(processor, "bypass"), 1.0f);
    EXPECT_EQ(getParameter(processor, "osRealtime"), 3.0f);

    // A selected file that vanished: stepping goes on from where the selection was.
    (folder / "C.velqpreset").deleteFile();
    // With C gone the list is A, B, D, and D takes the place C had. D is refused, so the step
    // wraps to "Default". Had the selection dropped back to the first entry, the step would have
    // ended on "Clean Bax Lift".
    step(+1);
    EXPECT_EQ(browser.currentPresetName(), "Default");
}

TEST_F(PresetBrowserTest, MenuWithFactoryPresetsOnly)
{
    browser.restoreSelection();
    ASSERT_TRUE(browser.loadPreset(5));
    // Entries are grouped by category but keep the IDs of the flat list, so the numbers do not run
    // in order: "Master" holds 2, 6 and 7. Without user presets there is no separator and no user
    // header.
    EXPECT_EQ(describe(browser.createPresetMenu()), "General >\n"
                                                    "  Default [1]\n"
                                                    "Master >\n"
                                                    "  Clean Bax Lift [2]\n"
                                                    "  Wide Air MS * [6]\n"
                                                    "  Subtle Master Polish [7]\n"
                                                    "Saturation >\n"
                                                    "  Cream Glue [3]\n"
                                                    "  Grit Console Push [4]\n"
                                                    "  Cream Sheen [5]\n");
}

TEST_F(PresetBrowserTest, MenuWithUserPresetsInCategories)
{
    for (auto* path : {"Soft.velqpreset", "Drums/Kick/Punch.velqpreset", "Drums/Snare.velqpreset",
                       "Bus.velqpreset", "Keys/Rhodes.velqpreset"})
        writeUserPreset(path, param("aMix", "50"));
    browser.restoreSelection();
    ASSERT_TRUE(browser.loadPreset(9)); // list order: Bus, Drums/Kick/Punch, Drums/Snare, ...
    EXPECT_EQ(browser.currentPresetName(), "Snare");
    // User presets outside any folder come first, which puts "Soft" (12) right after "Bus" (8).
    // Each folder path gets one submenu of its own, so "Drums/Kick" stands beside "Drums" and is
    // not nested in it.
    EXPECT_EQ(describe(browser.createPresetMenu()), "General >\n"
                                                    "  Default [1]\n"
                                                    "Master >\n"
                                                    "  Clean Bax Lift [2]\n"
                                                    "  Wide Air MS [6]\n"
                                                    "  Subtle Master Polish [7]\n"
                                                    "Saturation >\n"
                                                    "  Cream Glue [3]\n"
                                                    "  Grit Console Push [4]\n"
                                                    "  Cream Sheen [5]\n"
                                                    "---\n"
                                                    "# user\n"
                                                    "Bus [8]\n"
                                                    "Soft [12]\n"
                                                    "Drums/Kick >\n"
                                                    "  Punch [9]\n"
                                                    "Drums >\n"
                                                    "  Snare * [10]\n"
                                                    "Keys >\n"
                                                    "  Rhodes [11]\n");
}

TEST_F(PresetBrowserTest, SavingMakesTheFileTheSelectionWithoutChangingParameters)
{
    folder.get().deleteRecursively(); // the first save creates the user folder
    setParameter(processor, "aDrive", 4.2f);
    browser.restoreSelection();
    const auto before = snapshot(processor);

    // The name offered is checked as well as the one chosen. The dialog starts from "New Preset"
    // in the user folder even though that folder does not exist yet.
    save(folder / "My Mix.velqpreset");
    EXPECT_EQ(suggested, folder / "New Preset.velqpreset");
    EXPECT_TRUE(folder.get().isDirectory());
    EXPECT_TRUE((folder / "My Mix.velqpreset").existsAsFile());
    EXPECT_EQ(browser.currentPresetName(), "My Mix");
    EXPECT_EQ(storedKey(), "user:" + (folder / "My Mix.velqpreset").getFullPathName());

    save(folder / "Drums/Loop.xml"); // any other extension becomes ".velqpreset"
    EXPECT_EQ(browser.currentPresetName(), "Loop");
    // "Drums/Loop" sorts ahead of "My Mix" and takes index 7, which moves "My Mix" to 8. The tick
    // must follow the new file, not the old index.
    EXPECT_TRUE(describe(browser.createPresetMenu())
                    .endsWith("# user\nMy Mix [9]\nDrums >\n  Loop * [8]\n"));
    EXPECT_EQ(snapshot(processor), before);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(PresetBrowserTest, CancelOrFailureChangesNothing)
{
    // A folder that cannot be made, even by root: its parent is a file.
    const auto locked = writeBytes(folder / "Locked", "a file").getChildFile("Drums");
    browser.restoreSelection();
    ASSERT_TRUE(browser.loadPreset(2));
    const auto before = snapshot(processor);

    // An empty file is how the dialog says it was cancelled. It must end quietly, so the single
    // failure counted below belongs to the second save.
    save(juce::File()); // cancelled
    save(locked.getChildFile("My Mix.velqpreset"));

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], "Preset Not Saved|VELQ could not write the preset to:\n" +
                               locked.getChildFile("My Mix.velqpreset").getFullPathName());
    EXPECT_EQ(browser.currentPresetName(), "Cream Glue");
    EXPECT_EQ(storedKey(), "factory:Saturation/Cream Glue");
    // Still only the factory presets: the failed save added no entry, and the plain file "Locked"
    // is not taken for a preset.
    EXPECT_EQ(manager.getPresets().size(), 7);
    EXPECT_FALSE(locked.getChildFile("My Mix.velqpreset").exists());
    EXPECT_EQ(snapshot(processor), before);
}
