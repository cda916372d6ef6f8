/*
 * Decides which control owns the readout bubble by tracking three weak targets: the dragged knob,
 * the knob whose value is hovered and the control whose help is due. Mouse and drag callbacks set
 * these targets at once, and tick() checks them again through the pointer probe. Starting a hover
 * or help owner only records the target and the time; the two timing functions at the end of
 * tick() show the text once the pointer has rested long enough. Hiding for one owner consults the
 * others first, so hiding and clearing happen in a deliberate order.
 */
#include "editor/ReadoutController.h"

#include "editor/ReadoutTexts.h"

namespace velq::editor
{
namespace
{
constexpr float pressPauseTravel = 1.0f; // screen pixels
} // namespace

ReadoutController::ReadoutController(juce::Component& e, const PointerProbe& p)
    : editor(e), probe(p)
{
}

//==============================================================================
// Owners of the bubble: a drag readout always wins; hover value and help replace each
// other, and the bubble hides when its last owner ends.

void ReadoutController::hide()
{
    if (hideBubble)
        hideBubble();
}

void ReadoutController::hideUnlessDragOrHelp()
{
    // A help target counts here even while its delay is still running; the hover value in the next
    // method counts only once it is shown.
    if (dragReadoutTarget == nullptr && helpTarget == nullptr)
        hide();
}

void ReadoutController::hideUnlessDragOrHoverShown()
{
    if (dragReadoutTarget == nullptr && !hoverValueShown)
        hide();
}

void ReadoutController::hideHoverValueReadout()
{
    hideUnlessDragOrHelp();
    hoverValueTarget = nullptr;
    hoverValueShown = false;
}

void ReadoutController::hideTopBarHelp()
{
    hideUnlessDragOrHoverShown();
    helpTarget = nullptr;
    helpText.clear();
    helpShown = false;
}

void ReadoutController::startHelp(juce::Component& carrier, const juce::String& text)
{
    helpTarget = &carrier;
    helpText = text;
    helpStartMs = probe.nowMs();
    helpShown = false;
}

void ReadoutController::startHoverValue(juce::Slider& knob)
{
    hoverValueTarget = &knob;
    hoverValueStartMs = probe.nowMs();
    hoverValueShown = false;
}

void ReadoutController::helpTextChanged(juce::Component& control, const juce::String& text)
{
    // Other controls and unchanged texts are ignored. The start time stays as it is, so help still
    // waiting for its delay appears on schedule with the new text.
    if (helpTarget != &control || helpText == text)
        return;
    helpText = text;
    if (helpShown)
        show(control, helpText);
}

//==============================================================================
void ReadoutController::mouseEnter(juce::Component* original)
{
    // Help is looked up before the knob test, so a slider that carries help, such as the input
    // trim, gets its sentence on hover and not its value.
    if (auto* carrier = readout::findHelpCarrier(original, editor))
    {
        hideUnlessDragOrHelp();
        hoverValueTarget = nullptr;
        hoverValueShown = false;
        startHelp(*carrier, readout::helpTextOf(*carrier));
        return;
    }
    if (auto* knob = dynamic_cast<juce::Slider*>(original))
    {
        hideUnlessDragOrHoverShown();
        helpTarget = nullptr;
        helpText.clear();
        helpShown = false;
        startHoverValue(*knob);
    }
}

void ReadoutController::mouseMove(juce::Component* original)
{
    if (auto* carrier = readout::findHelpCarrier(original, editor))
    {
        // Moving about inside the same carrier must not restart the delay, or help would wait for
        // a motionless mouse.
        if (carrier != helpTarget)
        {
            hideUnlessDragOrHoverShown();
            startHelp(*carrier, readout::helpTextOf(*carrier));
        }
        return;
    }
    if (auto* knob = dynamic_cast<juce::Slider*>(original);
        knob != nullptr && knob != hoverValueTarget)
        startHoverValue(*knob);
}

void ReadoutController::mouseExit(juce::Component* original)
{
    if (original == hoverValueTarget)
        hideHoverValueReadout();
    if (helpTarget != nullptr && (helpTarget == original || helpTarget->isParentOf(original)))
        hideTopBarHelp();
}

void ReadoutController::mouseDown(juce::Component* original, juce::Point<float> screenPosition)
{
    if (dynamic_cast<juce::Slider*>(original) != nullptr || helpTarget == nullptr)
        return;
    // A click silences help until the mouse moves (or a modal window came and went).
    if (dragReadoutTarget == nullptr && !hoverValueShown)
        hide();
    helpTarget = nullptr;
    helpText.clear();
    helpShown = false;
    pressedInEditor = true;
    pressSurvivedModal = false;
    pressScreenPosition = screenPosition;
}

//==============================================================================
void ReadoutController::dragStarted(juce::Slider& knob)
{
    hideHoverValueReadout();
    updateDragValueReadout(knob);
}

void ReadoutController::dragEnded()
{
    dragReadoutTarget = nullptr;
    if (!hoverValueShown && !helpShown)
        hide();
}

void ReadoutController::updateDragValueReadout(juce::Slider& knob)
{
    // Value changes also arrive here from automation and mirroring; only a button held on this
    // very knob makes the change a drag worth showing.
    if (!probe.isButtonDownOn(knob))
        return;
    dragReadoutTarget = &knob;
    // Shown one message-loop turn later, so the value is the one the drag has settled on.
    juce::MessageManager::callAsync(
        [self = juce::WeakReference<ReadoutController>(this),
         target = juce::Component::SafePointer<juce::Slider>(&knob)]
        {
            // Everything is checked again because a turn has passed: the controller or knob may be
            // gone, another drag may have taken over, or the button may be up.
            if (self == nullptr || target == nullptr ||
                self->dragReadoutTarget != target.getComponent() ||
                !self->probe.isButtonDownOn(*target))
                return;
            self->show(*target, readout::valueText(*target));
        });
}

//==============================================================================
void ReadoutController::tick()
{
    if (auto* dragged = dynamic_cast<juce::Slider*>(dragReadoutTarget.getComponent()))
    {
        if (probe.isButtonDownOn(*dragged))
            updateDragValueReadout(*dragged);
        else
        {
            dragReadoutTarget = nullptr;
            if (hoverValueTarget == nullptr && helpTarget == nullptr)
                hide();
        }
    }

    // Targets are settled before the two timers run. Blocking clears both hover targets and the
    // press pause clears the help target, so a timer without a target returns at once.
    if (isBlocked && isBlocked())
        endBlockedOwners();
    else if (!holdPressPause())
        detectHover();

    timeHoverValue();
    timeHelp();
}

void ReadoutController::endBlockedOwners()
{
    // Remembers that a press was followed by a modal window, such as the preset menu, so help can
    // return afterwards even if the mouse has not moved.
    pressSurvivedModal = pressSurvivedModal || pressedInEditor;
    hideTopBarHelp();
    hideHoverValueReadout();
}

// After a click on a control with help, help stays silent while the mouse rests exactly
// where it was pressed.
bool ReadoutController::holdPressPause()
{
    if (!pressedInEditor)
        return false;
    // Cleared on each tick of the pause, because mouseEnter() or mouseMove() may have set a target
    // again since the press. Pressed at (100, 100), a pointer at (100.5, 100) keeps the pause; at
    // (101, 100) the distance is 1.0 and hover detection resumes in this same tick.
    helpTarget = nullptr;
    if (probe.screenPosition().getDistanceFrom(pressScreenPosition) < pressPauseTravel &&
        !pressSurvivedModal)
        return true;
    pressedInEditor = false;
    pressSurvivedModal = false;
    return false;
}

void ReadoutController::detectHover()
{
    if (dragReadoutTarget != nullptr || probe.isAnyButtonDown())
        return;
    auto* under = probe.componentUnderMouse();
    if (!readout::isInside(under, editor))
        under = nullptr;

    // The selector is tested first because it stores one sentence per character under its own
    // properties, which the general search for a help carrier does not look at.
    if (satTypeSelector != nullptr && readout::isInside(under, *satTypeSelector))
    {
        const auto text =
            readout::saturationTypeHelp(*satTypeSelector, isGritSelected && isGritSelected());
        if (helpTarget == satTypeSelector && helpText == text)
            return;
        hideUnlessDragOrHelp();
        hoverValueTarget = nullptr;
        hoverValueShown = false;
        startHelp(*satTypeSelector, text);
        return;
    }

    if (auto* carrier = readout::findHelpCarrier(under, editor))
    {
        const auto text = readout::helpTextOf(*carrier);
        if (helpTarget == carrier && helpText == text)
            return;
        hideHoverValueReadout();
        startHelp(*carrier, text);
        return;
    }

    // Help has to end before the knob branch: hideUnlessDragOrHelp() would otherwise see its
    // target and leave the old sentence up.
    if (helpTarget != nullptr)
        hideTopBarHelp();
    if (auto* knob = readout::findKnob(under, editor))
    {
        if (knob == hoverValueTarget)
            return;
        hideUnlessDragOrHelp();
        startHoverValue(*knob);
    }
    else if (hoverValueTarget != nullptr)
        hideHoverValueReadout();
}

void ReadoutController::timeHoverValue()
{
    auto* knob = dynamic_cast<juce::Slider*>(hoverValueTarget.getComponent());
    if (knob == nullptr || dragReadoutTarget != nullptr || probe.isButtonDownOn(*knob))
        return;
    if (!probe.isMouseOver(*knob, false))
        hideHoverValueReadout();
    else if (!hoverValueShown && rested(hoverValueStartMs, hoverValueDelayMs))
        hoverValueShown = show(*knob, readout::valueText(*knob));
}

void ReadoutController::timeHelp()
{
    auto* control = helpTarget.getComponent();
    if (control == nullptr || dragReadoutTarget != nullptr)
        return;
    if (!probe.isMouseOver(*control, true))
        hideTopBarHelp();
    else if (!helpShown && rested(helpStartMs, helpDelayMs))
        helpShown = show(*control, helpText);
}

// The difference is taken modulo 2^32: with a start of 4294967290 and a current time of 294 it is
// 6 + 294 = 300, which just meets a delay of 300.
bool ReadoutController::rested(juce::uint32 startMs, juce::uint32 delayMs) const
{
    return probe.nowMs() - startMs >= delayMs; // unsigned: a counter wrap does no harm
}

bool ReadoutController::show(juce::Component& target, const juce::String& text)
{
    // An empty callback is skipped, yet the result is still true, so the timers do not try again
    // on every tick.
    if (showReadout)
        showReadout(target, text);
    return true;
}
} // namespace velq::editor
