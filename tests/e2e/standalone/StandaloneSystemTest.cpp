#include "support/CliRunner.h"
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

// The Standalone as a Linux desktop meets it: its command line (which the manual page is
// generated from), the window class the desktop entry names, and JACK.

namespace
{
struct CommandLineCase
{
    const char* argument;
    int exitCode;
    const char* printed;
};

juce::String fileText(const juce::String& pathInSource)
{
    return juce::File(VELQ_SOURCE_DIR).getChildFile(pathInSource).loadFileAsString();
}

juce::String desktopEntryValue(const juce::String& key)
{
    juce::StringArray lines;
    lines.addLines(fileText("packaging/audio.velq.velq.desktop"));
    for (const auto& line : lines)
        if (line.startsWith(key + "="))
            return line.fromFirstOccurrenceOf("=", false, false);
    return {};
}

/** Runs a shell script under a virtual X server; $velq is the Standalone, $home a fresh HOME. */
juce::String runUnderXvfb(const juce::File& home, const juce::String& script)
{
    const auto prologue = "velq='" + juce::File(VELQ_STANDALONE_PATH).getFullPathName() +
                          "'; home='" + home.getFullPathName() + "'; ";
    return velq::test::runCommand({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", "sh",
                                   "-c", prologue + script},
                                  90000)
        .output;
}

// Waits for the window, then closes the app as the desktop would (SIGINT: JUCE quits
// cleanly and saves its settings).
const juce::String waitForWindow =
    "for i in $(seq 60); do xwininfo -root -tree | grep -q '\"VELQ\"' && break; sleep 0.25; done; ";
const juce::String closeApp =
    "kill -INT $app; for i in $(seq 40); do kill -0 $app 2>/dev/null || break; sleep 0.25; "
    "done; kill -9 $app 2>/dev/null; ";
} // namespace

TEST(StandaloneCommandLine, AnswersHelpAndVersionAndRefusesUnknownArguments)
{
    if (!velq::test::standaloneIsBuilt())
        GTEST_SKIP() << "no Standalone app in this build";
    const CommandLineCase cases[] = {
        {"--help", 0, "Usage: velq [OPTION]"},
        {"-h", 0, "Options > Audio/MIDI Settings"},
        {"--version", 0, "velq " VELQ_VERSION_STRING "\n"},
        {"--frobnicate", 2, "velq: unknown argument '--frobnicate'"},
        {"song.wav", 2, "Try 'velq --help'"},
    };
    for (const auto& c : cases)
    {
        // No display: these answers must not need one (help2man runs them while building).
        const auto run = velq::test::runCommand(
            {"/usr/bin/env", "-u", "DISPLAY", VELQ_STANDALONE_PATH, c.argument}, 60000);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.argument << ": " << run.output;
        EXPECT_TRUE(run.output.contains(c.printed)) << c.argument << ": " << run.output;
    }
}

TEST(StandaloneDesktop, WindowClassIsTheDesktopEntrysStartupWMClass)
{
    if (!velq::test::canRunStandaloneUnderXvfb())
        GTEST_SKIP() << "no Standalone app in this build, or no xvfb-run or xwininfo";
    const auto wmClass = desktopEntryValue("StartupWMClass");
    ASSERT_TRUE(wmClass.isNotEmpty());

    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    const auto output = runUnderXvfb(
        home, "HOME=\"$home\" \"$velq\" >/dev/null 2>&1 & app=$!; " + waitForWindow +
                  "for w in $(xdotool search --pid $app); do xprop -id $w WM_CLASS; done; " +
                  closeApp);
    home.deleteRecursively();

    // xprop prints the instance and class names; a dock matches StartupWMClass to the class.
    EXPECT_TRUE(output.contains("WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\""))
        << output;
}

TEST(StandaloneJack, EveryStartPlaysThroughARunningJackServer)
{
    if (!velq::test::canRunStandaloneUnderXvfb() || !juce::File("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "no Standalone app in this build, or no xvfb-run or jackd";

    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    // A JACK server of its own (dummy backend, its own name) so nothing else is disturbed.
    // The app starts twice: the first run leaves its settings file behind, and the second
    // must still find JACK.
    const auto output = runUnderXvfb(
        home, "export JACK_DEFAULT_SERVER=velq-e2e-$$; "
              "jackd -n $JACK_DEFAULT_SERVER -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jack=$!; "
              "jack_wait -w -t 20 >/dev/null || echo JACK-NOT-STARTED; "
              "for run in first second; do echo \"== $run start\"; "
              "HOME=\"$home\" \"$velq\" >/dev/null 2>&1 & app=$!; " +
                  waitForWindow +
                  "for i in $(seq 80); do jack_lsp | grep -q '^VELQ:out_2$' && break; sleep 0.25; "
                  "done; jack_lsp -c; " +
                  closeApp + "done; kill $jack; wait $jack");
    home.deleteRecursively();

    ASSERT_FALSE(output.contains("JACK-NOT-STARTED")) << output;
    const auto second = output.fromFirstOccurrenceOf("== second start", false, false);
    for (const auto& run : {output.upToFirstOccurrenceOf("== second start", false, false), second})
    {
        // Its ports are there, and JACK's auto-connection wired them to the (dummy) interface.
        for (const auto* port : {"VELQ:in_1", "VELQ:in_2", "VELQ:out_1", "VELQ:out_2"})
            EXPECT_TRUE(run.contains(port)) << port << "\n" << output;
        EXPECT_TRUE(run.contains("VELQ:out_1\n   system:playback_1")) << output;
    }
}
