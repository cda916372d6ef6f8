/*
 * Runs the app in a throwaway home folder until its frame log holds enough reports, asks it to
 * quit, then checks the log line by line. A shell script passed to the Xvfb helper controls how
 * long the app lives, and the test reads the log only after that call returns. Each line must
 * parse into the exact field list before its numbers are compared. Start-up reports get only the
 * basic checks, while later ones must also show plausible frame and timer activity. Where Python
 * has matplotlib, the same log is also fed to the plotting script.
 */
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

#include <utility>

// The real Standalone app under a virtual X server with "VELQ_FRAME_LOG" set: it must
// write one report per second while its window animates, and close the log cleanly.
namespace
{
// The order counts as well as the names: parseReport compares the whole list, so a field added,
// renamed or moved in the log needs the same change here.
const juce::StringArray reportKeys{"interval_ms",
                                   "frames",
                                   "gap_max_ms",
                                   "gap_p95_ms",
                                   "gaps_gt25",
                                   "gaps_gt50",
                                   "callback_ms",
                                   "callback_max_ms",
                                   "timers",
                                   "timer_ms",
                                   "timer_max_ms",
                                   "audio_blocks_per_s",
                                   "samples_per_block",
                                   "native_frames",
                                   "painted_frames",
                                   "mixed_frames",
                                   "refresh_hz",
                                   "screen_max_fps",
                                   "needle_presents_per_s",
                                   "needle_gap_max_ms",
                                   "needle_cpu_ms",
                                   "dropped"};

// Returns an empty array unless the line's keys match reportKeys exactly, so callers detect a bad
// line by its size.
juce::StringPairArray parseReport(const juce::String& line)
{
    juce::StringPairArray fields;
    juce::StringArray keys;
    for (const auto& token : juce::StringArray::fromTokens(line, " ", ""))
    {
        // For "frames=60" the key is "frames" and the value "60". The separate key list keeps
        // order and repeats, which setting a pair twice would hide.
        keys.add(token.upToFirstOccurrenceOf("=", false, false));
        fields.set(keys[keys.size() - 1], token.fromFirstOccurrenceOf("=", false, false));
    }
    return keys == reportKeys ? fields : juce::StringPairArray();
}

// Tries the import in the same interpreter that later runs the plot script, so a missing module
// skips that part instead of failing the test.
bool hasMatplotlib()
{
    return velq::test::runCommand({"/usr/bin/python3", "-c", "import matplotlib"}).exitCode == 0;
}
} // namespace

TEST(EditorFrameLogStandalone, WritesOneReportPerSecondAndPlotsIt)
{
    if (!velq::test::canRunStandaloneUnderXvfb())
        GTEST_SKIP() << "no Standalone app in this build, or no xvfb-run or xwininfo";
    ASSERT_TRUE(juce::File(VELQ_STANDALONE_PATH).existsAsFile()) << VELQ_STANDALONE_PATH;

    // createTempFile only picks an unused name; the folder exists once createDirectory has run.
    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    const auto log = home.getChildFile("frames.log");
    // Run until four reports saw the timer (a loaded machine may take seconds to start up),
    // then SIGINT, which quits through the message loop, so the editor closes the log.
    const auto quotedLog = "'" + log.getFullPathName() + "'";
    // The first loop waits at most 160 x 0.25 = 40 s, counting lines whose timers value starts
    // with a nonzero digit; a log not yet created counts as 0. After SIGINT the app has about 10 s
    // to exit before the script prints the marker checked below and kills it.
    const auto output = velq::test::runStandaloneUnderXvfb(
        home,
        "for i in $(seq 160); do n=$(grep -c ' timers=[1-9]' " + quotedLog +
            " 2>/dev/null); [ \"${n:-0}\" -ge 4 ] && break; sleep 0.25; done; "
            "kill -INT $app; "
            "for i in $(seq 40); do kill -0 $app 2>/dev/null || break; sleep 0.25; done; "
            "if kill -0 $app 2>/dev/null; then echo VELQ-HUNG; kill -9 $app; fi; wait $app",
        "VELQ_FRAME_LOG=" + quotedLog);
    EXPECT_FALSE(output.contains("VELQ-HUNG")) << "the app did not close after SIGINT";

    juce::StringArray lines;
    lines.addLines(log.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GE(lines.size(), 3) << output;
    SCOPED_TRACE(lines.joinIntoString("\n"));

    int steady = 0;
    bool started = false;
    for (const auto& line : lines)
    {
        const auto report = parseReport(line);
        // A rejected line has size 0, not 22. Stopping here keeps the lookups below from reading
        // absent fields as zero.
        ASSERT_EQ(report.size(), reportKeys.size()) << "fields out of order: " << line;
        const auto intervalMs = report["interval_ms"].getDoubleValue();
        const auto frames = report["frames"].getIntValue();
        EXPECT_GT(intervalMs, 900.0) << line;
        EXPECT_LT(intervalMs, 5000.0) << line;
        // Without a display link every frame is painted and no refresh figure exists.
        EXPECT_EQ(report["painted_frames"].getIntValue(), frames) << line;
        EXPECT_EQ(report["refresh_hz"], "0.000") << line;
        EXPECT_EQ(report["needle_presents_per_s"], "0.000") << line;
        // The reports up to the first in which both callbacks ran cover the app's start-up.
        const auto live = frames > 0 && report["timers"].getIntValue() > 0;
        // exchange returns the old flag, so the first live report sets it but is itself skipped.
        // With live reports no, yes, yes, yes, steady ends at 2. Once started, a report without
        // frames or timers is still checked, and fails.
        if (!std::exchange(started, started || live))
            continue;
        ++steady;
        // Scaled by the measured interval, since a report may cover more than a second: 120 frames
        // in 2000 ms give 60.
        const auto framesPerSecond = frames * 1000.0 / intervalMs;
        EXPECT_GT(framesPerSecond, 10.0) << line;
        EXPECT_LT(framesPerSecond, 250.0) << line;
        EXPECT_GT(report["timers"].getIntValue(), 0) << "the 16 ms timer is timed: " << line;
        EXPECT_GT(report["gap_max_ms"].getDoubleValue(), 0.0) << line;
        EXPECT_LE(report["gap_p95_ms"].getDoubleValue(), report["gap_max_ms"].getDoubleValue());
    }
    EXPECT_GE(steady, 2) << "the display-frame callback did not keep running";

    if (hasMatplotlib())
    {
        const auto png = home.getChildFile("frames.png");
        const auto plot = velq::test::runCommand(
            {"/usr/bin/python3", juce::String(VELQ_SOURCE_DIR) + "/tools/plot-frame-log.py",
             log.getFullPathName(), png.getFullPathName()});
        EXPECT_EQ(plot.exitCode, 0) << plot.output;
        juce::MemoryBlock image;
        ASSERT_TRUE(png.loadFileAsData(image));
        // The size test comes first so that memcmp never reads past a short file; the four bytes
        // open every PNG signature.
        EXPECT_TRUE(image.getSize() > 8 && memcmp(image.getData(), "\x89PNG", 4) == 0);
    }
    home.deleteRecursively();
}
