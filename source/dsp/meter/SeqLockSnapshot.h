#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velq
{

/** A few values that one thread publishes and any thread reads lock-free, never torn: a
    sequence lock built only from acquire and release operations (no standalone fences,
    which thread sanitizers do not model), so the ordering it relies on can be checked. */
template <std::size_t N> class SeqLockSnapshot
{
public:
    using Values = std::array<double, N>;

    /** The writer thread only. */
    void publish(const Values& values) noexcept
    {
        const auto start = sequence.load(std::memory_order_relaxed);
        sequence.store(start + 1, std::memory_order_relaxed); // odd while writing
        // Release stores: a reader that sees any new value also sees the odd count.
        for (std::size_t i = 0; i < N; ++i)
            slots[i].store(values[i], std::memory_order_release);
        sequence.store(start + 2, std::memory_order_release);
    }

    /** Any thread: a consistent copy of one publication, or false while one is being
        written (try again, or fall back to latest()). */
    bool tryRead(Values& out) const noexcept
    {
        const auto before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            return false;
        // Acquire loads keep the second look at the count after them.
        for (std::size_t i = 0; i < N; ++i)
            out[i] = slots[i].load(std::memory_order_acquire);
        return sequence.load(std::memory_order_relaxed) == before;
    }

    /** One value as last stored, possibly from a publication in progress. */
    double latest(std::size_t index) const noexcept
    {
        return slots[index].load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<double>, N> slots{};
};

} // namespace velq
