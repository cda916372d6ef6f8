#pragma once

#include "editor/PointerProbe.h"

namespace velq::test
{
/** A mouse, Control key and clock that a test moves by hand: no window is needed to rest
    on a control, press it or let time pass. */
struct TestPointer final : velq::editor::PointerProbe
{
    juce::uint32 now = 100000;
    bool control = false;
    juce::Component* under = nullptr;
    juce::Component* pressed = nullptr;
    juce::Point<float> screen;

    juce::uint32 nowMs() const override { return now; }
    bool isControlDown() const override { return control; }
    bool isAnyButtonDown() const override { return pressed != nullptr; }
    bool isButtonDownOn(const juce::Component& c) const override { return pressed == &c; }
    bool isMouseOver(const juce::Component& c, bool includeChildren) const override
    {
        return under != nullptr && (under == &c || (includeChildren && c.isParentOf(under)));
    }
    juce::Component* componentUnderMouse() const override { return under; }
    juce::Point<float> screenPosition() const override { return screen; }
};
} // namespace velq::test
