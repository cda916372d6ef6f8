#pragma once

#include <atomic>
#include <cstdint>

namespace velq
{
/** Audio-callback counters the frame log reads. They count only while a log is attached,
    so without one the audio thread pays a single relaxed load per block. */
struct FrameLogAudio
{
    std::atomic<std::int32_t> userCount{0};
    std::atomic<std::uint64_t> blocks{0};
    std::atomic<std::uint64_t> samples{0};

    void countBlock(int numSamples) noexcept
    {
        if (userCount.load(std::memory_order_relaxed) == 0)
            return;
        blocks.fetch_add(1, std::memory_order_relaxed);
        samples.fetch_add((std::uint64_t)(numSamples > 0 ? numSamples : 0),
                          std::memory_order_relaxed);
    }
};
} // namespace velq
