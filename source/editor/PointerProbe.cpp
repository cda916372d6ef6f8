#include "editor/PointerProbe.h"

namespace velq::editor
{
DesktopPointerProbe::DesktopPointerProbe(juce::Component& component) : watched(&component)
{
    component.addMouseListener(this, true);
}

DesktopPointerProbe::~DesktopPointerProbe()
{
    if (watched != nullptr)
        watched->removeMouseListener(this);
}

void DesktopPointerProbe::follow(const juce::MouseEvent& event)
{
    window = event.eventComponent->getTopLevelComponent();
    lastPosition = window->getLocalPoint(event.eventComponent, event.position);
}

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

// As juce::Component::isMouseOver, with the last event's position in place of the live one,
// and the hit found among the window's components only: reallyContains would also ask the
// window's peer, which on X11 costs two round trips to the server for each control tested.
bool DesktopPointerProbe::isMouseOver(const juce::Component& component, bool includeChildren) const
{
    auto* under = componentUnderMouse();
    if (under == nullptr || window == nullptr ||
        (under != &component && !(includeChildren && component.isParentOf(under))))
        return false;
    auto* hit = window->getComponentAt(lastPosition);
    return hit == under;
}

// The framework's own record, kept from the events it handled: no round trip either.
juce::Component* DesktopPointerProbe::componentUnderMouse() const
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

juce::Point<float> DesktopPointerProbe::screenPosition() const
{
    return window != nullptr ? window->localPointToGlobal(lastPosition) : juce::Point<float>();
}
} // namespace velq::editor
