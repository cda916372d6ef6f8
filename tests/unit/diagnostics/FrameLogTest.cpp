/*
 * Feeds FrameLog made-up frame and timer times and checks the line of figures that writeReport
 * adds to a temporary file. Most tests share a fixture holding the file, the audio counters and
 * the needle counters; they open a log, record, change the counters and then report at a chosen
 * time, so intervals and rates are exact. The last tests use the real clock through Scope, and a
 * real processor to show that audio is counted only while a log is attached.
 */
#include "diagnostics/FrameLog.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>

using velq::FrameLog;

namespace
{
/** A log on a fresh file whose writer never wakes by itself: the test reports. */
struct FrameLogTest : ::testing::Test
{
    juce::TemporaryFile file{".log"};
    velq::FrameLogAudio audio;
    velq::FrameLogNeedle needle;

    // The log starts at time 0.0, so a first report at 1000.0 covers exactly 1000 ms. A null
    // counters pointer is allowed and stands for an editor without needle figures.
    std::unique_ptr<FrameLog> open(velq::FrameLogNeedle* counters)
    {
        return std::make_unique<FrameLog>(file.getFile().getFullPathName().toStdString(), audio,
                                          0.0, counters, std::chrono::hours(1));
    }

    // Reads the file while the log may still be open, so a report has to be on disk when
    // writeReport returns.
    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addLines(file.getFile().loadFileAsString());
        result.removeEmptyStrings();
        return result;
    }

    /** The value after "name=" in a line. */
    static juce::String field(const juce::String& line, const juce::String& name)
    {
        // The leading space keeps "frames" from matching inside "native_frames". It also means the
        // first field, interval_ms, can't be read this way, so tests check it with startsWith. The
        // last field works because JUCE returns the whole rest when no further space is found.
        return line.fromFirstOccurrenceOf(" " + name + "=", false, false)
            .upToFirstOccurrenceOf(" ", false, false);
    }
};

FrameLog::Record frameAt(double startMs, double durationMs = 2.0, bool left = false,
                         bool right = false)
{
    // The third value marks a frame; false there makes it a timer record.
    return {startMs, durationMs, true, left, right};
}
} // namespace

TEST_F(FrameLogTest, OneLineHoldsEveryFieldInOrder)
{
    // Set before the log opens to give it a baseline: the report shows only the growth, 160 - 100
    // = 60 presents and 7.5 - 5.0 = 2.5 ms.
    needle.presents = 100;
    needle.callbackMs = 5.0;
    auto log = open(&needle);
    ASSERT_TRUE(log->isEnabled());
    EXPECT_EQ(audio.userCount.load(), 1);

    // Frames every 16 ms with one 40 ms gap; two timer calls; blocks of 512 samples.
    log->record(frameAt(100.0, 2.0, true, true));
    // Only one side is native, so this frame counts as mixed. Both sides make a native frame and
    // neither makes a painted one, which gives 2, 1 and 1 for the four frames.
    log->record(frameAt(116.0, 3.0, true, false));
    log->record(frameAt(132.0, 1.0));
    log->record(frameAt(172.0, 4.5, true, true));
    log->record({140.0, 0.5, false, true, true}); // a timer record never counts as native
    log->record({156.0, 1.25, false, false, false});
    audio.blocks = 94;
    audio.samples = 94 * 512;
    needle.presents = 160;
    needle.callbackMs = 7.5;
    needle.gapMaxMs = 33.0;
    needle.refreshHz = 120.0;
    needle.screenMaxFps = 120.0;
    // The gaps are 16, 16 and 40 ms, so the 95th percentile sits at ceil(0.95 * 3) - 1 = 2, the
    // largest. Frame durations add up to 2 + 3 + 1 + 4.5 = 10.5 ms and timers to 0.5 + 1.25 = 1.75
    // ms.
    log->writeReport(1000.0);

    const auto written = lines();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0],
              "interval_ms=1000.000 frames=4 gap_max_ms=40.000 gap_p95_ms=40.000 gaps_gt25=1 "
              "gaps_gt50=0 callback_ms=10.500 callback_max_ms=4.500 timers=2 timer_ms=1.750 "
              "timer_max_ms=1.250 audio_blocks_per_s=94.000 samples_per_block=512.000 "
              "native_frames=2 painted_frames=1 mixed_frames=1 refresh_hz=120.000 "
              "screen_max_fps=120.000 needle_presents_per_s=60.000 needle_gap_max_ms=33.000 "
              "needle_cpu_ms=2.500 dropped=0");
    EXPECT_EQ(needle.gapMaxMs.load(), 0.0) << "the log takes the needle gap and resets it";
}

TEST_F(FrameLogTest, GapsSpanReportsAndTheP95IsTheSortedPosition)
{
    auto log = open(nullptr);
    log->record(frameAt(990.0));
    // A single frame has no earlier one to measure from, so its gap figures are zero.
    log->writeReport(1000.0);
    // 20 gaps of 1..20 ms (shuffled), the first measured from the frame of the last report.
    double start = 990.0;
    // The order matters: position 18 holds 17 as recorded but 19 once sorted, so an unsorted
    // lookup would fail.
    for (int gap : {20, 3, 1, 19, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        log->record(frameAt(start += gap));
    log->writeReport(2000.0);
    // Two gaps: ceil(0.95 * 2) - 1 = 1, the larger one.
    for (int gap : {30, 60})
        log->record(frameAt(start += gap));
    // Covers 500 ms, since each interval starts at the previous report. The frames at 1230 and
    // 1290 give gaps of 30 and 60 ms from the one at 1200.
    log->writeReport(2500.0);
    log->writeReport(3000.0); // a second without frames

    const auto written = lines();
    ASSERT_EQ(written.size(), 4);
    EXPECT_TRUE(written[0].startsWith("interval_ms=1000.000 frames=1 gap_max_ms=0.000 "
                                      "gap_p95_ms=0.000 gaps_gt25=0"));
    EXPECT_EQ(field(written[1], "frames"), "20");
    EXPECT_EQ(field(written[1], "gap_max_ms"), "20.000");
    EXPECT_EQ(field(written[1], "gap_p95_ms"), "19.000"); // ceil(0.95 * 20) - 1 = 18
    EXPECT_EQ(field(written[2], "gap_max_ms"), "60.000");
    EXPECT_EQ(field(written[2], "gap_p95_ms"), "60.000");
    EXPECT_EQ(field(written[2], "gaps_gt25"), "2");
    EXPECT_EQ(field(written[2], "gaps_gt50"), "1");
    EXPECT_TRUE(written[2].startsWith("interval_ms=500.000 "));
    EXPECT_TRUE(written[3].startsWith("interval_ms=500.000 frames=0 gap_max_ms=0.000 "
                                      "gap_p95_ms=0.000 "));
    // Without a needle block or audio, the rates are plain zeros.
    for (auto* name : {"audio_blocks_per_s", "samples_per_block", "refresh_hz",
                       "needle_presents_per_s", "needle_gap_max_ms", "needle_cpu_ms"})
        EXPECT_EQ(field(written[3], name), "0.000") << name;
}

TEST_F(FrameLogTest, AFullRingDropsAndCountsTheExcess)
{
    auto log = open(nullptr);
    // No report empties the ring during this loop, so the last 5 records find no room.
    for (int i = 0; i < (int)FrameLog::ringSize + 5; ++i)
        log->record({(double)i, 0.1, false, false, false});
    log->writeReport(1000.0);
    log->record(frameAt(1001.0)); // there is room again
    log->writeReport(2000.0);

    const auto written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(field(written[0], "timers"), "4096");
    EXPECT_EQ(field(written[0], "dropped"), "5");
    EXPECT_EQ(field(written[1], "frames"), "1");
    // The dropped count starts again after each report instead of adding up.
    EXPECT_EQ(field(written[1], "dropped"), "0");
}

TEST_F(FrameLogTest, FiguresIgnoreTheProcessLocale)
{
    // A locale with a decimal comma and digit grouping, as a host may have installed.
    struct Continental : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Groups of three digits: under this locale 12345.000 would come out as 12.345,000.
        std::string do_grouping() const override { return "\3"; }
    };
    // Installed before the log opens, because a stream takes the global locale when it is
    // constructed. The locale owns the facet, so nothing here deletes it.
    const auto previous = std::locale::global(std::locale(std::locale::classic(), new Continental));
    {
        auto log = open(nullptr);
        // Five digits, so that grouping would show if it were applied.
        audio.blocks = 12345;
        log->writeReport(1000.0);
    }
    std::locale::global(previous);
    const auto line = lines()[0];
    EXPECT_TRUE(line.startsWith("interval_ms=1000.000 ")) << line;
    EXPECT_EQ(field(line, "audio_blocks_per_s"), "12345.000");
}

TEST_F(FrameLogTest, AnUnusablePathLeavesTheLogDisabled)
{
    const auto blocked = file.getFile().getSiblingFile("no-such-folder").getChildFile("frames.log");
    // Three ways to fail: an empty path, a file in a folder that does not exist, and a path that
    // is itself a folder.
    for (const auto& path : {std::string(), blocked.getFullPathName().toStdString(),
                             file.getFile().getParentDirectory().getFullPathName().toStdString()})
    {
        FrameLog log(path, audio, 0.0, &needle);
        EXPECT_FALSE(log.isEnabled()) << path;
        // A disabled log must not register as a user, or the audio side would count for a log that
        // never reports.
        EXPECT_EQ(audio.userCount.load(), 0) << path;
        FrameLog::Scope scope(&log, true); // must stay harmless
    }
    EXPECT_FALSE(blocked.exists());
}

TEST_F(FrameLogTest, ScopesRecordTheirDurationAndNativeFlags)
{
    // Each scope below has its own block, so it has ended before the report is written.
    auto log = open(nullptr);
    {
        FrameLog::Scope frame(log.get(), true);
        frame.nativeLeft = true;
        frame.nativeRight = true;
    }
    {
        FrameLog::Scope timer(log.get(), false);
        // A native side on a timer must not raise native_frames, which stays at 1 from the frame
        // above.
        timer.nativeLeft = true;
    }
    {
        // A null log is accepted, so callers need no check of their own; it adds nothing to the
        // counts.
        FrameLog::Scope none(nullptr, true);
    }
    // Scopes take their times from the real clock, so the report is placed just after the present.
    log->writeReport(FrameLog::nowMs() + 1.0);
    const auto line = lines()[0];
    EXPECT_EQ(field(line, "frames"), "1");
    EXPECT_EQ(field(line, "native_frames"), "1");
    EXPECT_EQ(field(line, "timers"), "1");
}

TEST(FrameLogAudioCounting, CountsOnlyWhileALogIsAttached)
{
    auto processor = velq::test::makePrepared();
    const auto input = velq::test::makeSine(2048, 1000.0, 48000.0, 0.1f);
    velq::test::process(*processor, input, 256);
    EXPECT_EQ(processor->frameLogAudio.blocks.load(), 0u);

    juce::TemporaryFile file(".log");
    {
        FrameLog log(file.getFile().getFullPathName().toStdString(), processor->frameLogAudio,
                     FrameLog::nowMs(), nullptr);
        ASSERT_TRUE(log.isEnabled());
        velq::test::process(*processor, input, 256);
        // 2048 samples in blocks of 256 make 8 callbacks. The run before the log was attached adds
        // nothing.
        EXPECT_EQ(processor->frameLogAudio.blocks.load(), 8u);
        EXPECT_EQ(processor->frameLogAudio.samples.load(), 2048u);
    }
    EXPECT_EQ(processor->frameLogAudio.userCount.load(), 0);
    velq::test::process(*processor, input, 256);
    // Still 8: closing the log stops the counting but leaves the totals as they were.
    EXPECT_EQ(processor->frameLogAudio.blocks.load(), 8u);
}
