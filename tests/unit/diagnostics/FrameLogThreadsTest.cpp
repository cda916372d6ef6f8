// Runs under ThreadSanitizer too: producer, writer, audio and needle threads as in the editor.
#include "diagnostics/FrameLog.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using velq::FrameLog;

// Exact totals are possible at only two points: the audio counters once the log is gone, and the
// loop's own count, which bounds what the log wrote from above.
TEST(FrameLogThreads, TheWriterReportsWhileEveryThreadKeepsCounting)
{
    juce::TemporaryFile file(".log");
    velq::FrameLogAudio audio;
    velq::FrameLogNeedle needle;
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> blocks{0};
    int produced = 0;
    {
        // The inner block makes the log's destructor run before the checks below, so the file is
        // complete when it is read and the log no longer uses audio or needle, which are declared
        // earlier and outlive it.
        FrameLog log(file.getFile().getFullPathName().toStdString(), audio, FrameLog::nowMs(),
                     &needle, std::chrono::milliseconds(20));
        ASSERT_TRUE(log.isEnabled());

        std::thread audioThread(
            [&]
            {
                while (!done)
                {
                    audio.countBlock(64);
                    ++blocks;
                    std::this_thread::yield();
                }
            });
        std::thread needleThread(
            [&]
            {
                for (int i = 0; !done; ++i)
                {
                    needle.presents.fetch_add(1);
                    needle.raiseGapMax((double)(i % 40));
                    needle.refreshHz.store(60.0);
                    std::this_thread::yield();
                }
            });
        const auto end = FrameLog::nowMs() + 150.0;
        while (FrameLog::nowMs() < end)
        {
            FrameLog::Scope scope(&log, produced % 3 != 0);
            // Set on every record, so a report line whose mixed_frames differs from its frames has
            // mixed up or lost part of a record.
            scope.nativeLeft = true;
            ++produced;
            if (produced % 64 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Both loops end only on this flag, so it must be set before the joins. Joining inside the
        // block also means no block is counted after the log detaches, which the equality of the
        // two block counts needs.
        done = true;
        audioThread.join();
        needleThread.join();
    } // stops and joins the writer; the last records go unreported

    EXPECT_EQ(audio.userCount.load(), 0);
    EXPECT_EQ(audio.blocks.load(), blocks.load()) << "every block counted while attached";
    juce::StringArray lines;
    lines.addLines(file.getFile().loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GE(lines.size(), 3);
    long long reported = 0;
    for (const auto& line : lines)
    {
        const auto count = [&line](const char* name)
        {
            // The leading space keeps "frames" from matching inside "mixed_frames=". A name absent
            // from the line gives an empty string, which reads as 0.
            return line.fromFirstOccurrenceOf(juce::String(" ") + name + "=", false, false)
                .upToFirstOccurrenceOf(" ", false, false)
                .getLargeIntValue();
        };
        reported += count("frames") + count("timers") + count("dropped");
        EXPECT_EQ(count("mixed_frames"), count("frames")) << line;
    }
    EXPECT_LE(reported, produced);
    EXPECT_GT(reported, 0);
}
