/*
 * Collects callback timings in a ring buffer and turns them into one text line per period. A Scope
 * measures a callback and record queues it without locking; the writer thread wakes in run, and
 * report drains the ring, sorts the frame gaps and writes the line. The ring's two indices are the
 * only link between the recording thread and the drain, while the mutex keeps reports from
 * overlapping. Audio and needle counters are running totals, so each line shows the difference
 * from the previous one.
 */
#include "diagnostics/FrameLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <system_error>

namespace velq
{
namespace
{
// Both limits are exclusive, and a gap of 60 ms counts under both.
constexpr double gapThresholdMs = 25.0, longGapThresholdMs = 50.0;
constexpr double gapPercentile = 0.95;
} // namespace

/** What one report sums up over the records it drains. */
struct FrameLog::Interval
{
    std::uint64_t frames = 0, timers = 0;
    std::uint64_t gapsOver25 = 0, gapsOver50 = 0;
    std::uint64_t nativeFrames = 0, paintedFrames = 0, mixedFrames = 0;
    double callbackMs = 0.0, callbackMaxMs = 0.0;
    double timerMs = 0.0, timerMaxMs = 0.0;
};

// Uses the steady clock, so changes to the system time cannot distort durations or gaps.
double FrameLog::nowMs() noexcept
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return (double)ns.count() / 1.0e6;
}

FrameLog::FrameLog(const std::string& path, FrameLogAudio& audioCounters, double startMs,
                   FrameLogNeedle* needleCounters, std::chrono::milliseconds reportPeriod)
    : audio(&audioCounters), needle(needleCounters), lastReportMs(startMs), period(reportPeriod)
{
    // Both early returns leave `enabled` false and userCount untouched, so the destructor has
    // nothing to release.
    if (path.empty())
        return;
    out.open(path, std::ios::out | std::ios::app);
    if (!out.good())
        return;
    // Figures must read the same whatever locale the host process runs in.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(3);

    // Takes the current totals as the baseline, so the first line does not include what was
    // counted before the log opened.
    lastAudioBlocks = audio->blocks.load();
    lastAudioSamples = audio->samples.load();
    if (needle != nullptr)
    {
        lastNeedlePresents = needle->presents.load();
        lastNeedleCallbackMs = needle->callbackMs.load();
        needle->gapMaxMs.store(0.0);
    }
    // One drain takes at most ringSize records, so `gaps` does not have to grow later.
    gaps.reserve((size_t)ringSize);

    audio->userCount.fetch_add(1);
    // Must be set before the thread starts, since report does nothing while it is false.
    enabled = true;
    try
    {
        thread = std::thread([this] { run(); });
    }
    catch (const std::system_error&)
    {
        // Without a writer nothing would drain the ring: run without the log.
        enabled = false;
        audio->userCount.fetch_sub(1);
    }
}

FrameLog::~FrameLog()
{
    if (enabled)
    {
        {
            // Setting the flag under the lock means the writer cannot miss it between testing it
            // and going to sleep. The loop then ends without another report, so records since the
            // last line are not written.
            const std::lock_guard<std::mutex> lock(mutex);
            stopRequested = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        audio->userCount.fetch_sub(1);
    }
    out.close();
}

std::unique_ptr<FrameLog> FrameLog::fromEnvironment(FrameLogAudio& audioCounters,
                                                    FrameLogNeedle* needleCounters)
{
    const char* path = std::getenv(environmentVariable);
    if (path == nullptr || *path == '\0')
        return nullptr;
    auto log = std::make_unique<FrameLog>(path, audioCounters, nowMs(), needleCounters);
    return log->isEnabled() ? std::move(log) : nullptr;
}

//==============================================================================
FrameLog::Scope::Scope(FrameLog* l, bool isFrame) noexcept
    : log(l != nullptr && l->isEnabled() ? l : nullptr), frame(isFrame),
      startMs(log != nullptr ? nowMs() : 0.0)
{
}

FrameLog::Scope::~Scope()
{
    if (log == nullptr)
        return;
    // Taken first, so the cost of queueing is not counted in the callback's duration.
    const auto end = nowMs();
    log->record({startMs, end - startMs, frame, frame && nativeLeft, frame && nativeRight});
}

// Works without a lock for one recording thread. The indices only count up and are reduced to a
// slot on access: 4097 maps to slot 1. With write at 5000 and read at 904 the ring is full, and
// the new record is dropped, not an old one.
void FrameLog::record(const Record& r) noexcept
{
    const auto write = writeIndex.load(std::memory_order_relaxed);
    if (write - readIndex.load(std::memory_order_acquire) >= ringSize)
    {
        dropped.fetch_add(1);
        return;
    }
    ring[(size_t)(write % ringSize)] = r;
    // The release store publishes the slot, so it must follow the copy into the ring.
    writeIndex.store(write + 1, std::memory_order_release);
}

//==============================================================================
void FrameLog::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        // Counted from the end of the previous report, so intervals run slightly longer than
        // `period`; writeLine therefore divides by the measured time.
        const auto deadline = std::chrono::steady_clock::now() + period;
        // Waiting releases the mutex, which is when writeReport can run on another thread. The
        // result is true for a stop and false once the deadline has passed.
        if (wake.wait_until(lock, deadline, [this] { return stopRequested; }))
            break;
        report(nowMs());
    }
}

void FrameLog::writeReport(double now)
{
    const std::lock_guard<std::mutex> lock(mutex);
    report(now);
}

void FrameLog::report(double now)
{
    // Keeps the interval above zero, as writeLine divides by it.
    if (!enabled || now <= lastReportMs)
        return;
    Interval interval;
    gaps.clear();
    drainInto(interval);
    std::sort(gaps.begin(), gaps.end());
    writeLine(interval, now);
}

void FrameLog::drainInto(Interval& interval)
{
    // Read once: records queued during the drain wait for the next report.
    const auto end = writeIndex.load(std::memory_order_acquire);
    for (auto i = readIndex.load(std::memory_order_relaxed); i != end; ++i)
    {
        const auto& r = ring[(size_t)(i % ringSize)];
        if (!r.frame)
        {
            ++interval.timers;
            interval.timerMs += r.durationMs;
            interval.timerMaxMs = std::max(interval.timerMaxMs, r.durationMs);
            continue;
        }
        // Gaps run across report boundaries: the first one of an interval is measured from
        // the last frame of the previous interval.
        if (havePreviousFrame)
        {
            // Measured from start to start, so it includes the previous callback's own duration.
            // Dropped frames lengthen the gap to the next recorded one.
            const auto gap = r.startMs - previousFrameStartMs;
            gaps.push_back(gap);
            interval.gapsOver25 += gap > gapThresholdMs ? 1 : 0;
            interval.gapsOver50 += gap > longGapThresholdMs ? 1 : 0;
        }
        ++interval.frames;
        interval.callbackMs += r.durationMs;
        interval.callbackMaxMs = std::max(interval.callbackMaxMs, r.durationMs);
        previousFrameStartMs = r.startMs;
        havePreviousFrame = true;
        if (r.nativeLeft && r.nativeRight)
            ++interval.nativeFrames;
        else if (r.nativeLeft || r.nativeRight)
            ++interval.mixedFrames;
        else
            ++interval.paintedFrames;
    }
    // Frees the slots only after all of them are read; any earlier and record could overwrite
    // them.
    readIndex.store(end, std::memory_order_release);
}

void FrameLog::writeLine(const Interval& interval, double now)
{
    const auto blocks = audio->blocks.load();
    const auto samples = audio->samples.load();
    // Without a needle these keep the previous totals, so its differences come out as 0.
    auto presents = lastNeedlePresents;
    auto needleCallbackMs = lastNeedleCallbackMs;
    double needleGapMaxMs = 0.0, refreshHz = 0.0, screenMaxFps = 0.0;
    if (needle != nullptr)
    {
        presents = needle->presents.load();
        needleCallbackMs = needle->callbackMs.load();
        refreshHz = needle->refreshHz.load();
        screenMaxFps = needle->screenMaxFps.load();
        // Reading also resets the maximum, so each line covers its own interval.
        needleGapMaxMs = needle->gapMaxMs.exchange(0.0);
    }

    const auto intervalMs = now - lastReportMs;
    const auto seconds = intervalMs / 1000.0;
    const auto newBlocks = blocks - lastAudioBlocks;
    const auto gapMax = gaps.empty() ? 0.0 : gaps.back();
    // Nearest rank in the sorted gaps: for 30 gaps, ceil(28.5) - 1 = 28, the second largest. The
    // empty case is handled apart because the index would fall below zero.
    const auto gapP95 =
        gaps.empty() ? 0.0 : gaps[(size_t)std::ceil(gapPercentile * (double)gaps.size()) - 1];

    out << "interval_ms=" << intervalMs << " frames=" << interval.frames << " gap_max_ms=" << gapMax
        << " gap_p95_ms=" << gapP95 << " gaps_gt25=" << interval.gapsOver25
        << " gaps_gt50=" << interval.gapsOver50 << " callback_ms=" << interval.callbackMs
        << " callback_max_ms=" << interval.callbackMaxMs << " timers=" << interval.timers
        << " timer_ms=" << interval.timerMs << " timer_max_ms=" << interval.timerMaxMs
        << " audio_blocks_per_s=" << (double)newBlocks / seconds << " samples_per_block="
        << (newBlocks > 0 ? (double)(samples - lastAudioSamples) / (double)newBlocks : 0.0)
        << " native_frames=" << interval.nativeFrames
        << " painted_frames=" << interval.paintedFrames << " mixed_frames=" << interval.mixedFrames
        << " refresh_hz=" << refreshHz << " screen_max_fps=" << screenMaxFps
        << " needle_presents_per_s=" << (double)(presents - lastNeedlePresents) / seconds
        << " needle_gap_max_ms=" << needleGapMaxMs
        << " needle_cpu_ms=" << needleCallbackMs - lastNeedleCallbackMs
        << " dropped=" << dropped.exchange(0) << '\n';
    // Flushing each line lets the file be followed while the program runs.
    out.flush();

    // The values read above become the next baseline; loading the counters again here would lose
    // whatever arrived in between.
    lastReportMs = now;
    lastAudioBlocks = blocks;
    lastAudioSamples = samples;
    lastNeedlePresents = presents;
    lastNeedleCallbackMs = needleCallbackMs;
}
} // namespace velq
