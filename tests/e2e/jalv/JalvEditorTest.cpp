#include "editor/EditorLayout.h"
#include "editor/VelqAudioProcessorEditor.h"
#include "processor/VelqAudioProcessor.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

// The LV2 with its editor in jalv.gtk3, the reference LV2 host, on a JACK dummy server under
// a virtual X server, driven by real X events (xdotool) and read back from the screen (xwd).
namespace jalv_editor_test
{
namespace layout = velq::editor::layout;

constexpr int waitStepMs = 250;
constexpr int windowWaitMs = 40000; // a loaded machine starts jalv and the editor slowly
constexpr int settleMs = 1500;      // lets jalv, the plug-in and the editor handle one action

juce::String shell(const juce::String& command, int timeoutMs = 15000)
{
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{"sh", "-c", command}, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(timeoutMs))
        process.kill();
    return output;
}

void settle()
{
    juce::Thread::sleep(settleMs);
}

/** Checks the condition until it holds or the time is up: a loaded machine may take a while
    to show what a click changed. */
template <typename Condition> bool eventually(Condition condition, int timeoutMs = 4000)
{
    for (int waited = 0;; waited += 200)
    {
        if (condition())
            return true;
        if (waited >= timeoutMs)
            return false;
        juce::Thread::sleep(200);
    }
}

juce::uint32 bigEndianWord(const juce::MemoryBlock& data, int index)
{
    return juce::ByteOrder::bigEndianInt(static_cast<const char*>(data.getData()) + 4 * index);
}

/** What xwd captured of one window (24-bit colour, 32 bits per pixel), as an image. */
juce::Image captureWindow(const juce::String& windowId)
{
    const auto file = juce::File::createTempFile(".xwd");
    shell("xwd -silent -id " + windowId + " -out '" + file.getFullPathName() + "'");
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    file.deleteFile();
    if (data.getSize() < 100)
        return {};
    const auto headerSize = (int)bigEndianWord(data, 0), width = (int)bigEndianWord(data, 4),
               height = (int)bigEndianWord(data, 5), bitsPerPixel = (int)bigEndianWord(data, 11),
               bytesPerLine = (int)bigEndianWord(data, 12), colours = (int)bigEndianWord(data, 19);
    const bool lsbFirst = bigEndianWord(data, 7) == 0;
    const auto pixelsAt = (size_t)(headerSize + colours * 12);
    if (bitsPerPixel != 32 || data.getSize() < pixelsAt + (size_t)(bytesPerLine * height))
        return {};
    juce::Image image(juce::Image::RGB, width, height, false);
    const auto* pixels = static_cast<const char*>(data.getData()) + pixelsAt;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = pixels + y * bytesPerLine + x * 4;
            const auto v =
                lsbFirst ? juce::ByteOrder::littleEndianInt(p) : juce::ByteOrder::bigEndianInt(p);
            image.setPixelAt(
                x, y, juce::Colour((juce::uint8)(v >> 16), (juce::uint8)(v >> 8), (juce::uint8)v));
        }
    return image;
}

float meanBrightness(const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt(x, y).getBrightness();
    return (float)(sum / (area.getWidth() * area.getHeight()));
}

/** Mean difference of the colour channels over an area, 0 to 255. */
float meanDifference(const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            sum += std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                   std::abs(p.getBlue() - q.getBlue());
        }
    return (float)(sum / (3.0 * a.getWidth() * a.getHeight()));
}

/** The top bar's preset button as an editor of the design size draws it for a selection. */
juce::Image presetButtonShowing(const juce::String& presetKey)
{
    VelqAudioProcessor processor;
    processor.apvts.state.setProperty("selectedPresetKey", presetKey, nullptr);
    VelqAudioProcessorEditor editor(processor);
    editor.setSize(layout::designWidth, layout::designHeight);
    return editor.createComponentSnapshot(layout::presetButton, true, 1.0f)
        .convertedToFormat(juce::Image::RGB);
}

/** jalv.gtk3 with the built bundle, on a JACK dummy server of its own. */
class JalvSession
{
public:
    explicit JalvSession(const juce::File& homeFolder) : home(homeFolder)
    {
        // One server per session: a server of the same name still shutting down would take
        // the next session's jalv.
        static int sessions = 0;
        const auto server =
            "velq-e2e-" + juce::String((int)getpid()) + "-" + juce::String(++sessions);
        jack.start(juce::StringArray{"sh", "-c",
                                     "echo $$ > '" + jackPid.getFullPathName() +
                                         "'; exec jackd --no-realtime -n " + server +
                                         " -d dummy -r 48000 -p 512"},
                   0);
        shell("jack_wait -s " + server + " -w -t 20");
        jalv.start(juce::StringArray{"sh", "-c",
                                     "echo $$ > '" + jalvPid.getFullPathName() + "'; HOME='" +
                                         home.getFullPathName() + "' JACK_DEFAULT_SERVER=" +
                                         server + " LV2_PATH='" + VELQ_LV2_DIR +
                                         "' exec stdbuf -oL jalv.gtk3 --dump " + JucePlugin_LV2URI +
                                         " > '" + log.getFullPathName() + "' 2>&1"},
                   0);
    }

    /** jalv first, then the server; SIGTERM lets JACK remove its shared memory. */
    ~JalvSession()
    {
        for (auto [process, pid] : {std::pair{&jalv, &jalvPid}, std::pair{&jack, &jackPid}})
        {
            const auto id = pid->loadFileAsString().trim().getIntValue();
            if (id > 0)
                ::kill(id, SIGTERM);
            if (!process->waitForProcessToFinish(5000))
                process->kill();
            pid->deleteFile();
        }
        log.deleteFile();
    }

    /** Waits for jalv's window and finds the editor's own window inside it. */
    bool waitForEditor()
    {
        for (int waited = 0; waited < windowWaitMs && editorWindow.isEmpty(); waited += waitStepMs)
        {
            juce::Thread::sleep(waitStepMs);
            // The deepest window of the editor's size is the editor's peer (jalv's plug and
            // socket windows around it have the same size). Only this session's jalv is
            // searched: an earlier session's window may not be gone yet.
            const auto jalvId = jalvPid.loadFileAsString().trim();
            for (const auto& top : juce::StringArray::fromLines(
                     shell("xdotool search --onlyvisible --pid " + jalvId)))
                for (const auto& line :
                     juce::StringArray::fromLines(shell("xwininfo -tree -id " + top.trim())))
                    if (line.contains(juce::String(layout::designWidth) + "x" +
                                      juce::String(layout::designHeight) + "+"))
                        editorWindow = line.trim().upToFirstOccurrenceOf(" ", false, false);
        }
        if (editorWindow.isEmpty())
            return false;
        const auto info = shell("xwininfo -id " + editorWindow);

        origin = {readNumberAfter(info, "Absolute upper-left X:"),
                  readNumberAfter(info, "Absolute upper-left Y:")};
        settle();
        return true;
    }

    juce::Image captureEditor() const { return captureWindow(editorWindow); }

    /** The size hints of the editor's window, as suil reads them for jalv's layout. */
    juce::String sizeHints() const
    {
        return shell("xprop -id " + editorWindow + " WM_NORMAL_HINTS");
    }

    /** The size hints once they name the editor's limits, or as they are after a few
        seconds: JUCE writes hints of its own while the window opens, and the editor writes
        its limits over them from its timer, which a loaded machine runs late. */
    juce::String settledSizeHints() const
    {
        auto hints = sizeHints();
        for (int attempt = 0; attempt < 50 && !hints.contains("minimum size"); ++attempt)
        {
            juce::Thread::sleep(100);
            hints = sizeHints();
        }
        return hints;
    }

    void clickOnEditor(const juce::Rectangle<int>& designArea) const
    {
        click(origin + designArea.getCentre()); // jalv shows the editor at its design size
    }

    /** Moves the pointer to a point of the design canvas, or off the window with none. */
    void pointAt(std::optional<juce::Point<int>> canvasPoint = std::nullopt) const
    {
        const auto p = canvasPoint ? origin + *canvasPoint : juce::Point<int>(1599, 1199);
        shell("xdotool mousemove " + juce::String(p.x) + " " + juce::String(p.y));
    }

    /** Picks from jalv's own Presets menu with the keyboard once it is open: the menu holds
        "Save Preset...", "Delete Current Preset...", then the banks in alphabetical order
        ("General", "Master", "Saturation"), each a submenu. */
    void pickFromJalvPresetsMenu(const juce::String& keys) const
    {
        const auto jalvWindow =
            shell("xdotool search --onlyvisible --name '^VELQ$' | head -n 1").trim();
        const auto info = shell("xwininfo -id " + jalvWindow);
        // "Presets" is the second title of jalv's menu bar, right of "File".
        click({readNumberAfter(info, "Absolute upper-left X:") + 53,
               readNumberAfter(info, "Absolute upper-left Y:") + 12});
        shell("xdotool key --delay 300 " + keys);
        settle();
    }

    /** The end of what jalv printed, for a failure's message. */
    juce::String logTail() const { return log.loadFileAsString().getLastCharacters(1500); }

    /** The value of the last patch:Set of a parameter that jalv saw from the plug-in. */
    juce::String lastAnnouncedValue(const juce::String& id) const
    {
        const auto text = log.loadFileAsString();
        const auto at = text.lastIndexOf(juce::String(JucePlugin_LV2URI) + ":" + id + ">");
        if (at < 0)
            return {};
        return text.substring(at)
            .fromFirstOccurrenceOf("patch:value \"", false, false)
            .upToFirstOccurrenceOf("\"", false, false);
    }

private:
    static int readNumberAfter(const juce::String& text, const juce::String& label)
    {
        return text.fromFirstOccurrenceOf(label, false, false).trim().getIntValue();
    }

    static void click(juce::Point<int> screenPoint)
    {
        shell("xdotool mousemove " + juce::String(screenPoint.x) + " " +
              juce::String(screenPoint.y) + " click 1");
        settle();
    }

    juce::File home;
    juce::File log = juce::File::createTempFile(".jalv-log");
    juce::File jackPid = juce::File::createTempFile(".pid"),
               jalvPid = juce::File::createTempFile(".pid");
    juce::ChildProcess jack, jalv;
    juce::String editorWindow;
    juce::Point<int> origin;
};

class JalvHome
{
public:
    JalvHome() { folder.createDirectory(); }
    ~JalvHome() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile("velq-jalv-home");
};

/** How far the editor's preset button on screen is from the button showing each preset. */
struct PresetButtonMatch
{
    float fromExpected, fromOther;
};

PresetButtonMatch presetButtonMatch(const JalvSession& session, const juce::String& expectedKey,
                                    const juce::String& otherKey)
{
    const auto shown = session.captureEditor().getClippedImage(layout::presetButton);
    return {meanDifference(shown, presetButtonShowing(expectedKey)),
            meanDifference(shown, presetButtonShowing(otherKey))};
}

/** The match once the button shows the expected preset, or the last one after a few seconds
    (a loaded machine may take a while to repaint). */
PresetButtonMatch presetButtonMatchOnceShown(const JalvSession& session,
                                             const juce::String& expectedKey,
                                             const juce::String& otherKey)
{
    auto match = presetButtonMatch(session, expectedKey, otherKey);
    eventually(
        [&]
        {
            match = presetButtonMatch(session, expectedKey, otherKey);
            return match.fromExpected < 0.25f * match.fromOther;
        });
    return match;
}

/** Whether the editor shows the readout bubble (its dark fill) around a canvas point, checked
    until it does or a few seconds passed. */
bool bubbleShowsAt(const JalvSession& session, juce::Point<int> p, bool wanted)
{
    const auto isBubble = [&](const juce::Image& image)
    {
        for (int dx = -7; dx <= 7; ++dx)
            if (image.getPixelAt(p.x + dx, p.y).getBrightness() > 0.15f)
                return false;
        return true;
    };
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (isBubble(session.captureEditor()) == wanted)
            return true;
        juce::Thread::sleep(250);
    }
    return false;
}

void checkBypassClickAndAPresetFromJalvsMenu()
{
    JalvHome home;
    JalvSession session(home.folder);
    ASSERT_TRUE(session.waitForEditor()) << "no VELQ editor in jalv";
    // jalv may make the window any size within the editor's limits (JUCE's own hints give
    // only the current size, which suil took as the smallest).
    const auto hints = session.settledSizeHints();
    EXPECT_TRUE(hints.contains("minimum size: 649 by 656")) << hints;
    EXPECT_TRUE(hints.contains("maximum size: 1730 by 1748")) << hints;
    const auto rackArea = layout::rack.reduced(20);
    const auto lit = meanBrightness(session.captureEditor(), rackArea);
    const auto isDimmed = [&]
    { return meanBrightness(session.captureEditor(), rackArea) < 0.85f * lit; };

    // The editor answers the pointer before the first click: the drive's readout comes and
    // goes (a window that has only just appeared may drop events).
    const juce::Point<int> drive{541, 551}, driveBubble{541, 443};
    session.pointAt(drive);
    ASSERT_TRUE(bubbleShowsAt(session, driveBubble, true)) << session.logTail();
    session.pointAt();
    EXPECT_TRUE(bubbleShowsAt(session, driveBubble, false));

    {
        SCOPED_TRACE("a click on bypass dims the rack, and it stays");
        session.clickOnEditor(layout::bypassButton);
        if (!eventually(isDimmed)) // a window that has just appeared may drop its first click
            session.clickOnEditor(layout::bypassButton);
        EXPECT_TRUE(eventually(isDimmed)) << "the rack did not dim\n" << session.logTail();
        settle();
        EXPECT_TRUE(isDimmed()) << "the dim did not stay";
        EXPECT_EQ(session.lastAnnouncedValue("bypass"), "1.0") << "the host's port overwrote it";
        session.clickOnEditor(layout::bypassButton);
        EXPECT_TRUE(eventually([&] { return !isDimmed(); })) << "the rack stayed dim";
    }
    // Which preset a bank of jalv's menu lists first changes from run to run (lilv keeps no
    // order), so the pick is the one preset of "General", after VELQ's own ">" moved away.
    const juce::String defaultKey = "factory:General/Default";
    const juce::String nextKey = "factory:Master/Clean Bax Lift";
    session.clickOnEditor(layout::nextPresetButton);
    const auto stepped = presetButtonMatchOnceShown(session, nextKey, defaultKey);
    ASSERT_LT(stepped.fromExpected, 0.25f * stepped.fromOther) << "'>' did not step";
    EXPECT_TRUE(
        eventually([&] { return session.lastAnnouncedValue("aDrive").getFloatValue() == 1.0f; }))
        << session.lastAnnouncedValue("aDrive");
    {
        SCOPED_TRACE("a preset from jalv's menu shows its name in the editor");
        session.pickFromJalvPresetsMenu("Down Down Down Right Return"); // "General" > "Default"
        const auto picked = presetButtonMatchOnceShown(session, defaultKey, nextKey);
        EXPECT_LT(picked.fromExpected, 0.25f * picked.fromOther)
            << "the preset button does not read Default (difference " << picked.fromExpected
            << " from Default, " << picked.fromOther << " from Clean Bax Lift)";
        EXPECT_TRUE(eventually(
            [&] { return session.lastAnnouncedValue("aDrive").getFloatValue() == 0.0f; }))
            << session.lastAnnouncedValue("aDrive");
    }
}

// The editor is embedded in jalv's window (XEmbed): the pointer entering and leaving reaches
// it through the host's window, and the hover checks take it from there.
void checkReadoutAndHelpFollowThePointer()
{
    JalvHome home;
    JalvSession session(home.folder);
    ASSERT_TRUE(session.waitForEditor()) << "no VELQ editor in jalv";
    const juce::Point<int> drive{541, 551}, driveBubble{541, 443};
    const juce::Point<int> eqLink{270, 96}, eqLinkBubble{270, 50};
    session.pointAt(drive);
    EXPECT_TRUE(bubbleShowsAt(session, driveBubble, true)) << "no value readout on the drive";
    session.pointAt(); // off the window
    EXPECT_TRUE(bubbleShowsAt(session, driveBubble, false)) << "the readout stayed";
    session.pointAt(eqLink);
    EXPECT_TRUE(bubbleShowsAt(session, eqLinkBubble, true)) << "no help on the EQ link";
    session.pointAt();
    EXPECT_TRUE(bubbleShowsAt(session, eqLinkBubble, false)) << "the help stayed";
}
} // namespace jalv_editor_test

// Needs a window system; JalvEditor below runs it under a virtual X server.
TEST(JalvEditorOnScreen, DISABLED_ReadoutAndHelpFollowThePointer)
{
    jalv_editor_test::checkReadoutAndHelpFollowThePointer();
}

// Needs a window system; JalvEditor below runs it under a virtual X server.
TEST(JalvEditorOnScreen, DISABLED_BypassClickAndAPresetFromJalvsMenu)
{
    jalv_editor_test::checkBypassClickAndAPresetFromJalvsMenu();
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(JalvEditor, UnderXvfbOnAJackDummyServer)
{
    if (juce::String(VELQ_LV2_DIR).isEmpty())
        GTEST_SKIP() << "this build leaves the LV2 out";
    for (const auto* program : {"jalv.gtk3", "jackd", "jack_wait", "xwd", "xwininfo"})
        if (!juce::File("/usr/bin/" + juce::String(program)).existsAsFile())
            GTEST_SKIP() << program << " is not installed (tools/setup-deps.sh installs it)";
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run = velq::test::runOnVirtualDisplay("JalvEditorOnScreen.*", 280000);
    EXPECT_TRUE(velq::test::passedTests(run, 2)) << run.output;
}
