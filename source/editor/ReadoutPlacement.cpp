/*
 * Computes the bubble's size and place in whole design units. The width comes from measuring the
 * text; the row is then chosen from three cases, the fixed top bar row, above the anchor or below
 * it, and the result is finally clamped to the canvas.
 */
#include "editor/ReadoutPlacement.h"

#include "editor/EditorSize.h"
#include "widgets/Fonts.h"

#include <cmath>

namespace velq::editor::readout
{
namespace
{
constexpr float textPadding = 22.0f;
constexpr int topBarRowY = 4;
constexpr int gapAboveInRack = 8, gapAboveElsewhere = 19;
constexpr int gapBelowInRack = 8, gapBelowElsewhere = 4;
// The bubble's top sits this far above the gap line (half its height, rounded down).
constexpr int raiseAboveGap = 15;
constexpr int lowestAboveY = 3; // at or above this the bubble would touch the canvas edge

int roundAway(float value)
{
    return (int)std::round(value);
}

juce::Rectangle<int> roundedEdges(juce::Rectangle<float> r)
{
    return juce::Rectangle<int>::leftTopRightBottom(roundAway(r.getX()), roundAway(r.getY()),
                                                    roundAway(r.getRight()),
                                                    roundAway(r.getBottom()));
}
} // namespace

int bubbleWidthFor(const juce::String& text)
{
    const auto font = velq::ui::faceFont(bubbleTextSize, true);
    return (int)std::ceil(font.getStringWidthFloat(text) + textPadding);
}

juce::Rectangle<int> bubbleBounds(juce::Rectangle<float> anchor, int width, bool inRack,
                                  juce::Rectangle<int> topBarArea)
{
    const auto x = roundAway(anchor.getCentreX()) - width / 2;

    // For an anchor whose top is at 72 on the rack, 72 - 8 - 15 = 49 is above the limit of 3 and
    // is used. Off the rack, a top at 36 gives 36 - 19 - 15 = 2, so the bubble goes below.
    int y = 0;
    if (!inRack && topBarArea.contains(roundedEdges(anchor)))
        y = topBarRowY;
    else if (const auto above =
                 roundAway(anchor.getY() - (float)(inRack ? gapAboveInRack : gapAboveElsewhere)) -
                 raiseAboveGap;
             above > lowestAboveY)
        y = above;
    else
        y = roundAway(anchor.getBottom() + (float)(inRack ? gapBelowInRack : gapBelowElsewhere));

    // A text wider than the canvas gets the full canvas width, which leaves 0 as its only possible
    // x.
    const auto fittedWidth = juce::jmin(width, size::designWidth);
    return {juce::jlimit(0, juce::jmax(0, size::designWidth - fittedWidth), x),
            juce::jlimit(0, size::designHeight - bubbleHeight, y), fittedWidth, bubbleHeight};
}
} // namespace velq::editor::readout
