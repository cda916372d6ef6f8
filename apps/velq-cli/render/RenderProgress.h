#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace velq::cli
{
/** How far one render job has got, written by its worker thread and read by the progress
    line. The job publishes its file index last, so a reader that sees the index sees the
    rest of that file's figures. */
struct RenderProgress
{
    std::atomic<int> fileIndex{-1}; // into the batch's plans; -1 while idle
    std::atomic<double> sampleRate{0.0};
    std::atomic<double> startMilliseconds{0.0};
    std::atomic<juce::int64> framesDone{0};
    std::atomic<juce::int64> framesTotal{0};

    void start(int index, double rate, juce::int64 total)
    {
        sampleRate = rate;
        framesTotal = total;
        framesDone = 0;
        startMilliseconds = juce::Time::getMillisecondCounterHiRes();
        fileIndex.store(index, std::memory_order_release);
    }
    void finish() { fileIndex.store(-1, std::memory_order_release); }
};
} // namespace velq::cli
