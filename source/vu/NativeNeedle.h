#pragma once

#include "NeedleClock.h"
#include "NeedlePlatform.h"

#include <memory>

namespace velq::vu
{
/** One meter's needle in the platform's compositing layer, moved by a shared clock.

    Detached: no layers, no slot. Shown: layers in the host view, slot active, container
    visible. Hidden: layers and slot kept but inactive, so showing again rebuilds nothing. */
class NativeNeedle
{
public:
    explicit NativeNeedle(std::unique_ptr<NeedlePlatform> platform = makeNeedlePlatform());
    ~NativeNeedle();

    /** Binds to a clock (detaching from any other first). */
    void bindTo(NeedleClock* clock);
    NeedleClock* boundClock() const noexcept { return clock; }

    void* hostViewOf(const juce::Component& meter) const { return platform->hostViewOf(meter); }

    /** What the meter asks the layer to show this frame. */
    struct Presentation
    {
        NeedleGeometry geometry;
        juce::uint32 needleColour = 0, pivotColour = 0;
        juce::Path coverPath; // host view coordinates
        std::function<float()> level;
        float startFraction = 0.0f;
    };

    /** Shows the needle in the view and activates its clock slot; false on any failure,
        with the needle hidden or detached. Touches no layer when nothing changed. */
    bool present(void* view, Presentation presentation);
    void hide();
    void detach();

    int slotIndex() const noexcept { return slot; }
    bool isPresented() const noexcept { return presented; }

private:
    bool attach(void* view, const NeedleGeometry& geometry);
    LayerUpdate makeUpdate(const Presentation& p, const LayerPlacement& placement,
                           bool rebuildMask) const;
    void remember(const Presentation& p, double contentsScale);

    std::unique_ptr<NeedlePlatform> platform;
    NeedleClock* clock = nullptr;
    NeedleGeometry presentedGeometry;
    juce::uint32 presentedNeedleColour = 0, presentedPivotColour = 0;
    juce::Path presentedCovers;
    double presentedScale = 0.0;
    bool presented = false;
    int slot = -1;
};
} // namespace velq::vu
