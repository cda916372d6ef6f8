/*
 * Decides hover from each input source's recorded component, falling back to the component's own
 * check during a drag.
 */
#include "widgets/PointerOver.h"

namespace velq::ui
{
bool isPointerOver(const juce::Component& component, bool includeChildren)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == nullptr ||
            (under != &component && !(includeChildren && component.isParentOf(under))))
            continue;
        if (source.isDragging())
            return component.isMouseOver(includeChildren);
        // A touch or pen resting on it is no hover; later sources are still tried.
        if (!source.isTouch() && !source.isPen())
            return true;
    }
    return false;
}
} // namespace velq::ui
