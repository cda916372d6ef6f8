#include "editor/EditorLayout.h"
#include "processor/VelqAudioProcessor.h"
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

// The Standalone's whole audio callback under RealtimeSanitizer: its checked twin
// (velq-standalone-rtsan, tests/realtime) plays through a JACK dummy server, from JUCE's
// device manager down to the processor inside a real-time context, while real X events
// step through presets, switch the bypass and undo on the message thread. What the runtime
// reports is judged with the other reports by the test "realtime.reports".
namespace
{
namespace layout = velq::editor::layout;

/** A shell command clicking the centre of an area of the editor's design canvas. The
    window is drawn by JUCE (no window manager here): a 4 pixel border around the editor,
    which is scaled to the window's width and sits at its bottom (JUCE's audio notice may
    take the top). */
juce::String clickOnEditor(juce::Rectangle<int> area)
{
    const auto centre = area.getCentre();
    return "eval $(xdotool getwindowgeometry --shell $w); "
           "s=$(awk \"BEGIN{print ($WIDTH-8)/" +
           juce::String(layout::designWidth) +
           "}\"); "
           "x=$(awk \"BEGIN{printf \\\"%d\\\", $X+4+" +
           juce::String(centre.x) +
           "*$s}\"); "
           "y=$(awk \"BEGIN{printf \\\"%d\\\", $Y+$HEIGHT-4-(" +
           juce::String(layout::designHeight - centre.y) +
           ")*$s}\"); "
           "xdotool mousemove $x $y click 1; sleep 0.7; ";
}

// The close button at the right end of JUCE's 26 pixel title bar, clicked until the app is
// gone (a loaded machine may drop a click): the app saves the plug-in's state on the way out,
// as when a user closes it.
const juce::String closeWindow =
    "for attempt in 1 2 3 4; do eval $(xdotool getwindowgeometry --shell $w); "
    "xdotool mousemove $(($X+$WIDTH-17)) $(($Y+17)) click 1; "
    "for i in $(seq 20); do kill -0 $app 2>/dev/null || break 2; sleep 0.25; done; done; ";
} // namespace

TEST(StandaloneRealtime, AudioCallbackRunsInARealtimeContextWhilePresetsAndBypassChange)
{
    const juce::String checkedApp(VELQ_STANDALONE_RTSAN_PATH);
    if (checkedApp.isEmpty())
        GTEST_SKIP() << "this build has no real-time checks";
    for (const auto* program : {"xvfb-run", "xwininfo", "xdotool", "jackd", "jack_wait"})
        if (!juce::File("/usr/bin/" + juce::String(program)).existsAsFile())
            GTEST_SKIP() << program << " is not installed (tools/setup-deps.sh installs it)";

    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    const auto log = home.getChildFile("frames.log");
    juce::String actions;
    for (int round = 0; round < 3; ++round)
        actions += clickOnEditor(layout::nextPresetButton) + clickOnEditor(layout::bypassButton) +
                   clickOnEditor(layout::bypassButton);
    actions += "xdotool key ctrl+z; sleep 0.7; "; // undo keeps the preset selected

    const auto output = velq::test::runCommand(
        {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", "sh", "-c",
         "export JACK_DEFAULT_SERVER=velq-realtime-$$; "
         "jackd -n $JACK_DEFAULT_SERVER -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jack=$!; "
         "jack_wait -w -t 20 >/dev/null || echo JACK-NOT-STARTED; "
         "HOME='" +
             home.getFullPathName() + "' VELQ_FRAME_LOG='" + log.getFullPathName() + "' '" +
             checkedApp +
             "' >/dev/null 2>&1 & app=$!; "
             "for i in $(seq 160); do w=$(xdotool search --onlyvisible --name '^VELQ$' "
             "| head -n 1); [ -n \"$w\" ] && jack_lsp -c | grep -q 'VELQ:out_2' && break; "
             "sleep 0.25; done; sleep 1; " +
             actions + "sleep 1; " + closeWindow +
             "kill -0 $app 2>/dev/null && echo VELQ-HUNG; "
             "kill -9 $app 2>/dev/null; kill $jack; wait $jack"},
        120000);
    const auto settingsFile = home.getChildFile(".config/VELQ.settings");
    const auto settings = settingsFile.loadFileAsString();
    juce::MemoryBlock savedState;
    savedState.fromBase64Encoding(juce::PropertiesFile(settingsFile, {}).getValue("filterState"));
    VelqAudioProcessor saved;
    saved.setStateInformation(savedState.getData(), (int)savedState.getSize());
    const auto frames = log.loadFileAsString();
    home.deleteRecursively();

    ASSERT_FALSE(output.output.contains("JACK-NOT-STARTED")) << output.output;
    EXPECT_FALSE(output.output.contains("VELQ-HUNG")) << "the app did not close";
    EXPECT_TRUE(settings.contains("JACK (real-time checked)"))
        << "the audio did not go through the checked device\n"
        << settings;
    const auto presetKey = saved.apvts.state.getProperty("selectedPresetKey").toString();
    EXPECT_TRUE(presetKey.startsWith("factory:") && presetKey != "factory:General/Default")
        << "the clicks on '>' did not reach the editor: " << presetKey;
    double mostBlocksPerSecond = 0.0; // JACK's dummy server asks for 187.5 a second
    for (const auto& line : juce::StringArray::fromLines(frames))
        mostBlocksPerSecond = juce::jmax(
            mostBlocksPerSecond,
            line.fromFirstOccurrenceOf("audio_blocks_per_s=", false, false).getDoubleValue());
    EXPECT_GT(mostBlocksPerSecond, 100.0) << "the audio callback hardly ran\n" << frames;
}
