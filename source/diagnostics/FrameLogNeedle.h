#pragma once

#include <atomic>
#include <cstdint>

namespace velq
{
/** Counters the needle display clock keeps for the frame log. The display thread writes
    them, the log's writer thread reads them; every field is atomic so neither waits. */
struct FrameLogNeedle
{
    std::atomic<std::uint64_t> presents{0}; // needle frames committed
    std::atomic<double> gapMaxMs{0.0};      // longest gap between presents since the log read it
    std::atomic<double> callbackMs{0.0};    // thread CPU time of the ticks that moved a needle
    std::atomic<double> refreshHz{0.0};
    std::atomic<double> screenMaxFps{0.0};

    void raiseGapMax(double gapMs) noexcept
    {
        auto current = gapMaxMs.load(std::memory_order_relaxed);
        while (gapMs > current &&
               !gapMaxMs.compare_exchange_weak(current, gapMs, std::memory_order_relaxed))
        {
        }
    }
};
} // namespace velq
