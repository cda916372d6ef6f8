#pragma once

#include "NeedleClock.h"
#include "NeedlePlatform.h"

#include <memory>

namespace velq::vu
{
/** One meter's needle in the platform's compositing layer, moved by a shared clock. */
class NativeNeedle
{
public:
    explicit NativeNeedle(std::unique_ptr<NeedlePlatform> platform = makeNeedlePlatform());
    ~NativeNeedle();

    void bindTo(NeedleClock* clock);
    NeedleClock* boundClock() const noexcept { return clock; }

    bool canHost(const juce::Component& meter) const;

    /** Shows the needle in the layer and activates its clock slot; false on any failure,
        leaving the needle hidden. */
    bool present(const juce::Component& meter, const NeedleFrame& frame);
    /** Keeps the layer and the slot but stops moving and showing the needle. */
    void hide();
    /** Drops the layer and the slot. */
    void detach();

    int slotIndex() const noexcept { return slot; }

private:
    std::unique_ptr<NeedlePlatform> platform;
    NeedleClock* clock = nullptr;
    int slot = -1;
};
} // namespace velq::vu
