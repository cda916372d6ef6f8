#include "NativeNeedle.h"

namespace velq::vu
{
NativeNeedle::NativeNeedle(std::unique_ptr<NeedlePlatform> p) : platform(std::move(p))
{
    if (platform == nullptr)
        platform = makeNeedlePlatform();
}

NativeNeedle::~NativeNeedle()
{
    detach();
}

void NativeNeedle::bindTo(NeedleClock* newClock)
{
    if (clock != newClock)
        detach();
    clock = newClock;
}

bool NativeNeedle::canHost(const juce::Component& meter) const
{
    return platform->canHost(meter);
}

bool NativeNeedle::present(const juce::Component& meter, const NeedleFrame& frame)
{
    if (clock == nullptr || clock->isStopping())
    {
        detach();
        return false;
    }
    if (slot < 0)
        slot = clock->claimSlot(this);
    if (slot < 0 || !platform->show(meter, frame))
    {
        hide();
        return false;
    }
    clock->setSlotActive(slot, true);
    return clock->isSlotActive(slot);
}

void NativeNeedle::hide()
{
    if (clock != nullptr)
        clock->setSlotActive(slot, false);
    platform->hide();
}

void NativeNeedle::detach()
{
    if (clock != nullptr && slot >= 0)
        clock->releaseSlot(slot);
    slot = -1;
    platform->detach();
}
} // namespace velq::vu
