#include "NeedleClock.h"

namespace velq::vu
{
void NeedleClock::stop()
{
    stopping.store(true);
}

int NeedleClock::claimSlot(const void* owner)
{
    const std::lock_guard<std::mutex> lock(slotLock);
    for (int i = 0; i < numSlots; ++i)
        if (slots[(size_t)i].owner == nullptr)
        {
            slots[(size_t)i] = Slot{owner, false};
            return i;
        }
    return -1;
}

void NeedleClock::releaseSlot(int index)
{
    if (index < 0 || index >= numSlots)
        return;
    const std::lock_guard<std::mutex> lock(slotLock);
    slots[(size_t)index] = Slot{};
}

void NeedleClock::setSlotActive(int index, bool active)
{
    if (index < 0 || index >= numSlots)
        return;
    const std::lock_guard<std::mutex> lock(slotLock);
    if (slots[(size_t)index].owner != nullptr)
        slots[(size_t)index].active = active && !stopping.load();
}

bool NeedleClock::isSlotActive(int index) const
{
    if (index < 0 || index >= numSlots)
        return false;
    const std::lock_guard<std::mutex> lock(slotLock);
    return slots[(size_t)index].active;
}

bool NeedleClock::anySlotActive() const
{
    const std::lock_guard<std::mutex> lock(slotLock);
    for (const auto& slot : slots)
        if (slot.active)
            return true;
    return false;
}
} // namespace velq::vu
