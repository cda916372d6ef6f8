#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velq::ui
{
/** Whether the mouse is over the component (or one of its children), for a paint's hover
    colour. As juce::Component::isMouseOver, but from the framework's record of the last
    mouse event: on X11 the live check asks the server where the pointer is, a round trip
    that waits behind whatever the server is drawing, in every paint of a hovered control.
    While no button is held the framework moves the component under the mouse with every
    event, so the record is the live answer, one message-loop turn late at most; mid-drag
    it keeps the pressed component, and only then is the live check asked. */
bool isPointerOver(const juce::Component& component, bool includeChildren);
} // namespace velq::ui
