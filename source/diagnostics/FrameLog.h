#pragma once

#include "diagnostics/FrameLogAudio.h"
#include "diagnostics/FrameLogNeedle.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velq
{
/** A diagnostic of how smoothly the editor animates: the editor's display-frame and timer
    callbacks record how long they took, and once a second a writer thread appends one line
    of figures (with the audio and needle-clock counters) to a plain-text file. Enabled
    only through the environment variable "VELQ_FRAME_LOG". */
class FrameLog
{
public:
    static constexpr const char* environmentVariable = "VELQ_FRAME_LOG";
    static constexpr std::uint64_t ringSize = 4096;

    /** Opens `path` for appending; the log stays disabled when the path is empty or the
        file cannot be opened, or when the writer thread cannot start. */
    FrameLog(const std::string& path, FrameLogAudio& audio, double startMs,
             FrameLogNeedle* needle = nullptr,
             std::chrono::milliseconds reportPeriod = std::chrono::seconds(1));
    ~FrameLog();

    /** The log the environment asks for, or null when it names none or it cannot run. */
    static std::unique_ptr<FrameLog> fromEnvironment(FrameLogAudio& audio, FrameLogNeedle* needle);

    bool isEnabled() const noexcept { return enabled; }

    /** Times one callback from its construction to its end; does nothing without a log. */
    class Scope
    {
    public:
        Scope(FrameLog* log, bool isFrame) noexcept;
        ~Scope();

        bool nativeLeft = false, nativeRight = false;

    private:
        FrameLog* log;
        bool frame;
        double startMs;

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    struct Record
    {
        double startMs = 0.0;
        double durationMs = 0.0;
        bool frame = false;
        bool nativeLeft = false, nativeRight = false;
    };

    static_assert(sizeof(Record) == 24);

    /** Message thread: queues a record; drops it (and counts it) when the ring is full. */
    void record(const Record& record) noexcept;
    /** Drains the ring and writes one line as if the writer woke at `nowMs`. The writer
        thread calls it once per period; tests call it with their own clock. */
    void writeReport(double nowMs);

    static double nowMs() noexcept;

private:
    struct Interval;

    void run();
    void report(double now);
    void drainInto(Interval& interval);
    void writeLine(const Interval& interval, double now);

    FrameLogAudio* audio;
    FrameLogNeedle* needle;
    std::ofstream out;
    bool enabled = false;
    bool stopRequested = false;
    bool havePreviousFrame = false;
    double lastReportMs;
    double lastNeedleCallbackMs = 0.0;
    std::uint64_t lastAudioBlocks = 0, lastAudioSamples = 0;
    std::uint64_t lastNeedlePresents = 0;
    double previousFrameStartMs = 0.0;
    std::array<Record, ringSize> ring{};
    std::atomic<std::uint64_t> writeIndex{0}, readIndex{0};
    std::atomic<std::uint64_t> dropped{0};
    std::chrono::milliseconds period;
    std::vector<double> gaps; // reused each report
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;

    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
};
} // namespace velq
