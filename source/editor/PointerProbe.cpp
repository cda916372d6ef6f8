#include "editor/PointerProbe.h"

namespace velq::editor
{
juce::uint32 DesktopPointerProbe::nowMs() const
{
    return juce::Time::getMillisecondCounter();
}

// The state the last event brought along: a key press of Control alone updates it too, so
// pressing Control mid-drag without moving counts at once.
bool DesktopPointerProbe::isControlDown() const
{
    return juce::ModifierKeys::currentModifiers.isCtrlDown();
}

bool DesktopPointerProbe::isAnyButtonDown() const
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

bool DesktopPointerProbe::isButtonDownOn(const juce::Component& component) const
{
    return component.isMouseButtonDown();
}

bool DesktopPointerProbe::isMouseOver(const juce::Component& component, bool includeChildren) const
{
    return component.isMouseOver(includeChildren);
}

juce::Component* DesktopPointerProbe::componentUnderMouse() const
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

juce::Point<float> DesktopPointerProbe::screenPosition() const
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}
} // namespace velq::editor
