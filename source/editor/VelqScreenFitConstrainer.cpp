/*
 * Limits how far a resize may grow the editor, in two passes. The base constrainer applies its own
 * limits first; then, for a growing editor on the desktop, the width is cut to what fits between
 * the editor's top edge and the bottom of its display's usable area. Measuring is done in screen
 * coordinates, and a ratio relates them to the editor's own units.
 */
#include "VelqScreenFitConstrainer.h"

#include <cmath>

namespace size = velq::editor::size;

VelqScreenFitConstrainer::VelqScreenFitConstrainer(juce::Component& editorToFit)
    : editor(&editorToFit)
{
}

bool VelqScreenFitConstrainer::isOnDesktop() const
{
    auto* window = editor->getTopLevelComponent();
    if (window == nullptr || window->getPeer() == nullptr)
        return false;
    // Having a peer is not enough: the top-level component must also be in the Desktop's own list.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i) == window)
            return true;
    return false;
}

std::vector<size::DisplayArea> VelqScreenFitConstrainer::displayAreas() const
{
    std::vector<size::DisplayArea> areas;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.push_back({display.totalArea, display.userArea});
    return areas;
}

juce::Rectangle<int> VelqScreenFitConstrainer::editorAreaOnScreen() const
{
    const auto area = editor->localAreaToGlobal(editor->getLocalBounds().toFloat());
    // Rounds outwards, so an editor spanning 10.4 to 20.2 counts as 10 to 21 and no covered pixel
    // is lost.
    const auto left = (int)std::floor(area.getX());
    const auto top = (int)std::floor(area.getY());
    return {left, top, (int)std::ceil(area.getRight()) - left,
            (int)std::ceil(area.getBottom()) - top};
}

void VelqScreenFitConstrainer::checkBounds(juce::Rectangle<int>& bounds,
                                           const juce::Rectangle<int>& previousBounds,
                                           const juce::Rectangle<int>& limits, bool stretchingTop,
                                           bool stretchingLeft, bool stretchingBottom,
                                           bool stretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, stretchingTop,
                                                  stretchingLeft, stretchingBottom,
                                                  stretchingRight);
    // Shrinking and unchanged widths leave here, so a window that is already too tall can still be
    // made smaller.
    if (bounds.getWidth() <= previousBounds.getWidth() || !isOnDesktop() ||
        editor->getHeight() <= 0)
        return;

    const auto onScreen = editorAreaOnScreen();
    const auto displays = displayAreas();
    const auto index = size::displayHolding(onScreen, displays);
    if (index < 0 || onScreen.getHeight() <= 0)
        return;

    const auto available = displays[(size_t)index].user.getBottom() - onScreen.getY();
    // Editor units per screen unit: an editor 600 high that covers 900 on screen gives about 0.67.
    const auto ownPerScreen = (double)editor->getHeight() / (double)onScreen.getHeight();
    const auto fit = size::widthFittingHeight(available, ownPerScreen, previousBounds.getWidth());
    if (bounds.getWidth() > fit)
        bounds.setSize(fit, size::heightForWidth(fit));
}
