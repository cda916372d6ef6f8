#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace velq::vu
{
/** An opaque stand-in for everything beneath a meter's needle sweep.

    A needle frame repaints two small boxes, and the framework repaints whatever shows
    through a transparent component there as well: the panel the meter sits on and the
    meter's face, each drawn again from its own cached picture. This component covers the
    sweep and is opaque, so the framework leaves everything beneath it out of those boxes;
    it draws instead one copy of what they would have drawn, rendered once through their own
    paint routines and put back pixel for pixel. The meter draws its needle over it.

    The copy is exact only where every step from here to the window moves by whole pixels:
    no transform on the way, no translucent ancestor, a window at one pixel per unit, and
    nothing between the opaque base and the meter drawn under the sweep. Elsewhere (a
    resized editor, a dense screen, a picture taken off screen) the backdrop is transparent
    and paints nothing, and what lies beneath paints itself as it always did. */
class NeedleBackdrop final : public juce::Component
{
public:
    NeedleBackdrop();

    /** Screen pixels per unit of the window this is shown in, or nothing outside a window.
        The window's own by default; a test puts in a screen of its own. */
    std::function<std::optional<float>()> windowPixelScale;

    /** Becomes opaque where the copy is exact and transparent elsewhere; cheap enough to
        call every display frame, which catches every way the placement can change. */
    void update();

    void paint(juce::Graphics&) override;

    /** The copy of what lies beneath, as last rendered (empty before the first paint). */
    const juce::Image& getCopy() const noexcept { return copy; }

private:
    /** Where the copy was rendered: the opaque base and the bounds of everything from the
        base down to this component. Anything else beneath is static artwork. */
    struct Placement
    {
        const juce::Component* base = nullptr;
        std::vector<juce::Rectangle<int>> bounds;
        bool operator==(const Placement& other) const
        {
            return base == other.base && bounds == other.bounds;
        }
    };

    juce::Component* opaqueBase() const;
    bool canStandIn() const;
    Placement placement() const;
    /** Paints, into a context whose origin is this component's corner, what the opaque base
        and the components down to the parent paint there themselves. */
    void paintBeneath(juce::Graphics&) const;

    juce::Image copy;
    Placement copyPlacement;

    JUCE_DECLARE_NON_COPYABLE(NeedleBackdrop)
};
} // namespace velq::vu
