#pragma once

#include <array>
#include <atomic>
#include <mutex>

namespace velq::vu
{
/** The display-rate clock the meters share for their native needles. It hands out a few
    needle slots; the platform's display link moves the needles of the active ones. Where
    there is no display link (every platform but macOS) the slots are kept but nothing
    runs, and the meters paint their needles. */
class NeedleClock
{
public:
    static constexpr int numSlots = 4;

    NeedleClock() = default;
    ~NeedleClock() { stop(); }

    /** Shuts the clock down for good: once it returns, no display callback runs. */
    void stop();
    bool isStopping() const noexcept { return stopping.load(); }

    /** Lowest free slot for the owner, or -1 when all are taken. */
    int claimSlot(const void* owner);
    void releaseSlot(int index);
    void setSlotActive(int index, bool active);
    bool isSlotActive(int index) const;
    bool anySlotActive() const;

private:
    struct Slot
    {
        const void* owner = nullptr;
        bool active = false;
    };

    mutable std::mutex slotLock;
    std::array<Slot, numSlots> slots{};
    std::atomic<bool> stopping{false};
};
} // namespace velq::vu
