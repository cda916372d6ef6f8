#include "editor/EditorLayout.h"
#include "editor/VelqAudioProcessorEditor.h"
#include "processor/VelqAudioProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/VirtualDisplay.h"
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The real Standalone app under a virtual X server, driven by real X events (xdotool):
// picking from the preset menu, undoing with Control-Z (a keyboard change too), stepping
// with ">" and saving through JUCE's own save dialog. The app's
// state is read back from what it saves when its window is closed.
namespace preset_undo_standalone_test
{
namespace layout = velq::editor::layout;

constexpr int waitStepMs = 250;
constexpr int windowWaitMs = 40000; // a loaded machine starts the app slowly
constexpr int settleMs = 700;       // lets the app handle one action
// A window that has just appeared may not take clicks yet, and a loaded machine may drop
// one: actions with something to see (a menu, a dialog) are tried again until it shows.
constexpr int attempts = 6, attemptWaitMs = 5000;
// The window is drawn by JUCE (no window manager here): a resizable border and a title bar
// with the close button at its right end.
constexpr int windowBorder = 4, titleBarHeight = 26;

/** Runs a short shell command; its output, or empty after the time limit. */
juce::String shell(const juce::String& command, int timeoutMs = 10000)
{
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{"sh", "-c", command}, juce::ChildProcess::wantStdOut))
        return {};
    if (!process.waitForProcessToFinish(timeoutMs))
    {
        process.kill();
        return {};
    }
    return process.readAllProcessOutput();
}

void settle()
{
    juce::Thread::sleep(settleMs);
}

/** The Standalone app with its own home folder, so its settings file is ours to read. */
class StandaloneApp
{
public:
    explicit StandaloneApp(const juce::File& homeFolder) : home(homeFolder)
    {
        app.start(juce::StringArray{"sh", "-c",
                                    "HOME='" + home.getFullPathName() + "' exec '" +
                                        juce::String(VELQ_STANDALONE_PATH) + "' >/dev/null 2>&1"},
                  0);
    }
    ~StandaloneApp()
    {
        if (app.isRunning())
            app.kill();
    }

    bool waitForWindow()
    {
        window = waitForWindowNamed("VELQ", windowWaitMs);
        baselineWindows = visibleWindowCount();
        return window.isNotEmpty() && readGeometry(window, geometry);
    }

    /** Opens the preset menu, clicking again until its window shows. */
    bool openPresetMenu()
    {
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            clickOnEditor(layout::presetButton);
            if (waitFor([this] { return visibleWindowCount() > baselineWindows; }))
                return true;
        }
        return false;
    }

    /** Proves the app takes clicks: opens the preset menu and dismisses it. */
    bool waitUntilResponsive()
    {
        if (!openPresetMenu())
            return false;
        keys("Escape");
        return waitFor([this] { return visibleWindowCount() == baselineWindows; });
    }

    /** Saves through JUCE's own save dialog (no zenity or kdialog here): types the name
        into its file name field, which sits just above the dialog's buttons. */
    bool saveAs(const juce::String& name)
    {
        juce::String dialog;
        for (int attempt = 0; attempt < attempts && dialog.isEmpty(); ++attempt)
        {
            clickOnEditor(layout::savePresetButton);
            dialog = waitForWindowNamed("Save VELQ preset", attemptWaitMs);
        }
        juce::Rectangle<int> area;
        if (dialog.isEmpty() || !readGeometry(dialog, area))
            return false;
        constexpr int fileNameAboveBottom = 65;
        click({area.getCentreX() + 25, area.getBottom() - fileNameAboveBottom});
        keys("ctrl+a");
        shell("xdotool type --delay 50 '" + name + "'");
        keys("Return");
        return true;
    }

    /** A point of the editor's design canvas on the screen. */
    juce::Point<int> onScreen(juce::Point<int> designPoint) const
    {
        const auto editorWidth = geometry.getWidth() - 2 * windowBorder;
        const auto scale = (double)editorWidth / layout::designWidth;
        const auto editorBottom = geometry.getBottom() - windowBorder;
        const auto editorTop = editorBottom - juce::roundToInt(layout::designHeight * scale);
        return {geometry.getX() + windowBorder + juce::roundToInt(designPoint.x * scale),
                editorTop + juce::roundToInt(designPoint.y * scale)};
    }

    void click(juce::Point<int> screenPoint)
    {
        shell("xdotool mousemove " + juce::String(screenPoint.x) + " " +
              juce::String(screenPoint.y) + " click 1");
        settle();
    }
    void clickOnEditor(const juce::Rectangle<int>& designArea)
    {
        // The window grows once the app shows its audio notice above the editor.
        readGeometry(window, geometry);
        click(onScreen(designArea.getCentre()));
    }
    /** In the open preset menu, hovers an item to open its submenu and clicks an item of
        that. JUCE draws the menus: rows of 26 pixels inside a 4 pixel border. */
    bool pickWithTheMouse(int item, int subItem)
    {
        constexpr int border = 4, rowHeight = 26;
        const auto menus = openMenus();
        if (menus.size() != 1)
            return false;
        const auto row = [&](juce::Rectangle<int> menu, int index)
        {
            return juce::Point<int>(menu.getCentreX(),
                                    menu.getY() + border + rowHeight * index + rowHeight / 2);
        };
        shell("xdotool mousemove " + pointText(row(menus[0], item)));
        const auto withSubmenu = [this] { return openMenus().size() == 2; };
        if (!waitFor(withSubmenu))
            return false;
        // JUCE's menus follow the mouse on a timer: the item must be under it before the click.
        shell("xdotool mousemove " + pointText(row(openMenus()[1], subItem)));
        settle();
        shell("xdotool click 1");
        settle();
        return true;
    }

    /** The pointer to the far corner of the screen, outside the window. */
    void moveMouseAway()
    {
        shell("xdotool mousemove 1590 1190");
        settle();
    }
    void keys(const juce::String& keyNames)
    {
        shell("xdotool key --delay 150 " + keyNames);
        settle();
    }

    /** Closes the window as a user would; the app saves its state on the way out. */
    bool closeAndWait()
    {
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            readGeometry(window, geometry);
            click({geometry.getRight() - windowBorder - titleBarHeight / 2,
                   geometry.getY() + windowBorder + titleBarHeight / 2});
            if (app.waitForProcessToFinish(attemptWaitMs))
                return true;
        }
        return false;
    }

    /** The plug-in state the app saved, restored into a fresh processor. */
    bool readSavedState(VelqAudioProcessor& processor) const
    {
        for (const auto& file : home.findChildFiles(juce::File::findFiles, true, "*.settings"))
        {
            juce::PropertiesFile settings(file, juce::PropertiesFile::Options());
            juce::MemoryBlock data;
            if (data.fromBase64Encoding(settings.getValue("filterState")) && data.getSize() > 0)
            {
                processor.setStateInformation(data.getData(), (int)data.getSize());
                return true;
            }
        }
        return false;
    }

    juce::String describeWindow() const
    {
        return "window " + window + " at " + geometry.toString();
    }

private:
    template <typename Condition> static bool waitFor(Condition condition)
    {
        for (int waited = 0; waited < attemptWaitMs; waited += waitStepMs)
        {
            if (condition())
                return true;
            juce::Thread::sleep(waitStepMs);
        }
        return false;
    }

    /** JUCE's menu windows, the first opened first. */
    static std::vector<juce::Rectangle<int>> openMenus()
    {
        std::vector<juce::Rectangle<int>> menus;
        for (const auto& line : juce::StringArray::fromLines(shell("xwininfo -root -tree")))
            if (line.contains("\"menu\""))
            {
                const auto size = line.fromFirstOccurrenceOf(")  ", false, false).trim();
                const auto w = size.upToFirstOccurrenceOf("x", false, false).getIntValue();
                const auto h = size.fromFirstOccurrenceOf("x", false, false).getIntValue();
                const auto position = size.fromFirstOccurrenceOf("+", false, false);
                menus.push_back({position.getIntValue(),
                                 position.fromFirstOccurrenceOf("+", false, false).getIntValue(), w,
                                 h});
            }
        // xwininfo lists the newest window first.
        std::reverse(menus.begin(), menus.end());
        return menus;
    }

    static juce::String pointText(juce::Point<int> p)
    {
        return juce::String(p.x) + " " + juce::String(p.y);
    }

    static juce::String waitForWindowNamed(const juce::String& name, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += waitStepMs)
        {
            const auto found =
                shell("xdotool search --onlyvisible --name '^" + name + "$' | head -n 1").trim();
            if (found.isNotEmpty())
                return found;
            juce::Thread::sleep(waitStepMs);
        }
        return {};
    }

    /** The root and the app's windows, its menu or dialog included while one is open. */
    static int visibleWindowCount()
    {
        return juce::StringArray::fromLines(shell("xdotool search --onlyvisible --name ''").trim())
            .size();
    }

    static bool readGeometry(const juce::String& id, juce::Rectangle<int>& area)
    {
        juce::StringPairArray values;
        for (const auto& line :
             juce::StringArray::fromLines(shell("xdotool getwindowgeometry --shell " + id)))
            values.set(line.upToFirstOccurrenceOf("=", false, false),
                       line.fromFirstOccurrenceOf("=", false, false));
        area = {values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
                values["HEIGHT"].getIntValue()};
        return area.getWidth() > 2 * windowBorder && area.getHeight() > titleBarHeight;
    }

    juce::File home;
    juce::ChildProcess app;
    juce::String window;
    juce::Rectangle<int> geometry;
    int baselineWindows = 0;
};

float valueIn(VelqAudioProcessor& processor, const char* id)
{
    return velq::test::getParameter(processor, id);
}

/** Where a control sits on the design canvas, from an editor of the design size. */
juce::Rectangle<int> designBoundsOf(const juce::String& parameterId)
{
    VelqAudioProcessor processor;
    VelqAudioProcessorEditor editor(processor);
    editor.setSize(layout::designWidth, layout::designHeight);
    auto* control = editor.findControl(parameterId);
    return control == nullptr ? juce::Rectangle<int>() : control->getBounds();
}

juce::String selectedKeyIn(VelqAudioProcessor& processor)
{
    return processor.apvts.state.getProperty("selectedPresetKey").toString();
}

class TemporaryHome
{
public:
    TemporaryHome() { folder.createDirectory(); }
    ~TemporaryHome() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile("velq-home");
};
} // namespace preset_undo_standalone_test

using namespace preset_undo_standalone_test;

// Needs a window system; PresetUndoStandalone below runs it under a virtual X server.
TEST(PresetUndoStandaloneOnScreen, DISABLED_MenuPickUndoAndNext)
{
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    TemporaryHome home;

    {
        SCOPED_TRACE("first session: a pick from the preset menu");
        StandaloneApp app(home.folder);
        ASSERT_TRUE(app.waitForWindow()) << "no VELQ window";
        SCOPED_TRACE(app.describeWindow());
        ASSERT_TRUE(app.waitUntilResponsive()) << "the app takes no clicks";
        ASSERT_TRUE(app.openPresetMenu());
        app.keys("Down Down Down Right Return"); // "Saturation" > "Cream Glue"
        ASSERT_TRUE(app.closeAndWait()) << "the app did not close";

        VelqAudioProcessor saved;
        ASSERT_TRUE(app.readSavedState(saved));
        EXPECT_EQ(selectedKeyIn(saved), "factory:Saturation/Cream Glue");
        EXPECT_NEAR(valueIn(saved, "aDrive"), 6.8f, 1.0e-4f);
        EXPECT_NEAR(valueIn(saved, "bMix"), 74.4f, 1.0e-4f);
        EXPECT_EQ(valueIn(saved, "vintage"), 1.0f);
    }
    {
        SCOPED_TRACE("second session: '>', a menu pick, then Control-Z");
        StandaloneApp app(home.folder);
        ASSERT_TRUE(app.waitForWindow()) << "no VELQ window";
        SCOPED_TRACE(app.describeWindow());
        ASSERT_TRUE(app.waitUntilResponsive()) << "the app takes no clicks";
        app.clickOnEditor(layout::nextPresetButton); // Cream Glue > Grit Console Push
        ASSERT_TRUE(app.openPresetMenu());
        app.keys("Down Down Right Return"); // "Master" > "Clean Bax Lift"
        app.keys("ctrl+z");                 // back to Grit Console Push, in one step
        ASSERT_TRUE(app.closeAndWait()) << "the app did not close";

        VelqAudioProcessor saved;
        ASSERT_TRUE(app.readSavedState(saved));
        EXPECT_EQ(selectedKeyIn(saved), "factory:Master/Clean Bax Lift")
            << "the pick happened and undo kept the selection";
        EXPECT_NEAR(valueIn(saved, "aDrive"), 8.8f, 1.0e-4f);
        EXPECT_EQ(valueIn(saved, "aSatType"), 1.0f);
        EXPECT_NEAR(valueIn(saved, "bOutputTrim"), -0.8f, 1.0e-4f);
        VelqAudioProcessor defaults;
        EXPECT_EQ(valueIn(saved, "aHighFreq"), valueIn(defaults, "aHighFreq"))
            << "Clean Bax Lift's shelf frequency was undone";
        EXPECT_EQ(valueIn(saved, "vintage"), 0.0f);
    }
    {
        SCOPED_TRACE("third session: save as a user preset");
        StandaloneApp app(home.folder);
        ASSERT_TRUE(app.waitForWindow()) << "no VELQ window";
        ASSERT_TRUE(app.waitUntilResponsive()) << "the app takes no clicks";
        ASSERT_TRUE(app.saveAs("My Mix")) << "no save dialog";
        ASSERT_TRUE(app.closeAndWait()) << "the app did not close";

        const auto written = home.folder.getChildFile(".config/VELQ/Presets/My Mix.velqpreset");
        ASSERT_TRUE(written.existsAsFile());
        EXPECT_TRUE(written.loadFileAsString().contains("id=\"aDrive\" value=\"8.8"));
        VelqAudioProcessor saved;
        ASSERT_TRUE(app.readSavedState(saved));
        EXPECT_EQ(selectedKeyIn(saved), "user:" + written.getFullPathName());
        EXPECT_NEAR(valueIn(saved, "aDrive"), 8.8f, 1.0e-4f) << "saving changes nothing";
    }
    {
        SCOPED_TRACE("fourth session: Return on the focused link button, then Control-Z");
        StandaloneApp app(home.folder);
        ASSERT_TRUE(app.waitForWindow()) << "no VELQ window";
        ASSERT_TRUE(app.waitUntilResponsive()) << "the app takes no clicks";
        VelqAudioProcessor before;
        ASSERT_TRUE(app.readSavedState(before));
        const auto link = designBoundsOf("eqLink");
        ASSERT_FALSE(link.isEmpty());
        app.clickOnEditor(link); // toggles it, and the button takes the keyboard focus
        app.keys("Return");      // toggles it back from the keyboard
        app.keys("ctrl+z");      // takes back the keyboard change, not the click
        ASSERT_TRUE(app.closeAndWait()) << "the app did not close";

        VelqAudioProcessor saved;
        ASSERT_TRUE(app.readSavedState(saved));
        EXPECT_EQ(valueIn(saved, "eqLink"), 1.0f - valueIn(before, "eqLink"));
    }
    {
        SCOPED_TRACE("fifth session: a menu pick, the mouse leaves the window, Control-Z");
        StandaloneApp app(home.folder);
        ASSERT_TRUE(app.waitForWindow()) << "no VELQ window";
        ASSERT_TRUE(app.waitUntilResponsive()) << "the app takes no clicks";
        VelqAudioProcessor before;
        ASSERT_TRUE(app.readSavedState(before));
        const auto vintage = designBoundsOf("vintage");
        ASSERT_FALSE(vintage.isEmpty());
        app.clickOnEditor(vintage); // an undoable edit
        ASSERT_TRUE(app.openPresetMenu());
        ASSERT_TRUE(app.pickWithTheMouse(2, 0)) << "no submenu"; // "Saturation" > "Cream Glue"
        app.moveMouseAway(); // nothing under the pointer takes the keys
        app.keys("ctrl+z");  // the editor still has the keyboard: back to before the edit
        ASSERT_TRUE(app.closeAndWait()) << "the app did not close";

        VelqAudioProcessor saved;
        ASSERT_TRUE(app.readSavedState(saved));
        EXPECT_EQ(selectedKeyIn(saved), "factory:Saturation/Cream Glue");
        EXPECT_EQ(valueIn(saved, "vintage"), valueIn(before, "vintage"))
            << "Control-Z after the pick went nowhere";
        EXPECT_EQ(valueIn(saved, "aDrive"), valueIn(before, "aDrive"));
    }
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(PresetUndoStandalone, UnderXvfbWithRealXEvents)
{
    if (!velq::test::standaloneIsBuilt())
        GTEST_SKIP() << "this build leaves the Standalone app out";
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(juce::File(VELQ_STANDALONE_PATH).existsAsFile());
    const auto run = velq::test::runOnVirtualDisplay("PresetUndoStandaloneOnScreen.*", 240000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
