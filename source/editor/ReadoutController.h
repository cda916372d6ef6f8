#pragma once

#include "editor/PointerProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velq::editor
{
/** Decides when the one readout bubble shows, for whom and with what: a dragged knob's
    value (always wins), the value of the knob the mouse rests on (after 300 ms) and the
    help sentence of any other control (after 700 ms). Mouse callbacks react at once; the
    editor's timer calls tick(), which measures the delays and re-checks what lies under
    the mouse. Placing and drawing the bubble is the owner's, through the callbacks. */
class ReadoutController
{
public:
    static constexpr juce::uint32 hoverValueDelayMs = 300;
    static constexpr juce::uint32 helpDelayMs = 700;

    ReadoutController(juce::Component& editor, const PointerProbe& probe);

    std::function<void(juce::Component&, const juce::String&)> showReadout;
    std::function<void()> hideBubble;
    /** A modal window or the About panel is up: no readout or help shows. */
    std::function<bool()> isBlocked;
    /** Side "a" saturation is Grit: the type selector's help names that character. */
    std::function<bool()> isGritSelected;
    void setSaturationTypeSelector(juce::Component& selector) { satTypeSelector = &selector; }

    void mouseEnter(juce::Component* originalComponent);
    void mouseMove(juce::Component* originalComponent);
    void mouseExit(juce::Component* originalComponent);
    void mouseDown(juce::Component* originalComponent, juce::Point<float> screenPosition);

    void dragStarted(juce::Slider& knob);
    void dragEnded();
    void updateDragValueReadout(juce::Slider& knob);
    void hideHoverValueReadout();
    void hideTopBarHelp();
    /** A control's help sentence changed (the preset name, the saturation type): a shown
        help follows at once. */
    void helpTextChanged(juce::Component& control, const juce::String& text);

    void tick();

    // Read by tests and by the owner.
    juce::Component* getDragReadoutTarget() const { return dragReadoutTarget.getComponent(); }
    juce::Component* getHelpTarget() const { return helpTarget.getComponent(); }
    const juce::String& getHelpText() const noexcept { return helpText; }
    bool isHelpShown() const noexcept { return helpShown; }

private:
    using Target = juce::Component::SafePointer<juce::Component>;

    void hideUnlessDragOrHelp();
    void hideUnlessDragOrHoverShown();
    void hide();
    void startHelp(juce::Component& carrier, const juce::String& text);
    void startHoverValue(juce::Slider& knob);
    void endBlockedOwners();
    bool holdPressPause();
    void detectHover();
    void timeHoverValue();
    void timeHelp();
    bool rested(juce::uint32 startMs, juce::uint32 delayMs) const;
    /** Shows the bubble through the owner; true, for the owner flag it sets. */
    bool show(juce::Component& target, const juce::String& text);

    juce::Component& editor;
    const PointerProbe& probe;
    juce::Component* satTypeSelector = nullptr;

    Target dragReadoutTarget, hoverValueTarget, helpTarget;
    juce::uint32 hoverValueStartMs = 0, helpStartMs = 0;
    bool hoverValueShown = false, helpShown = false;
    juce::String helpText;
    bool pressedInEditor = false, pressSurvivedModal = false;
    juce::Point<float> pressScreenPosition;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ReadoutController)
    JUCE_DECLARE_NON_COPYABLE(ReadoutController)
};
} // namespace velq::editor
