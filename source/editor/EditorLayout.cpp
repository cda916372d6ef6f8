/*
 * Lays out groups of items from left to right in one row. Items keep their preferred widths and a
 * fixed gap within a group, and the width left over is shared between groups. The rectangles come
 * back as one flat list in input order.
 */
#include "EditorLayout.h"

namespace velq::editor::layout
{
namespace
{
int neededWidth(const std::vector<Group>& groups)
{
    int needed = 0;
    for (const auto& group : groups)
        for (size_t i = 0; i < group.size(); ++i)
            needed += group[i].preferredWidth + (i > 0 ? gapInsideGroup : 0);
    return needed;
}
} // namespace

std::vector<juce::Rectangle<int>> placeRow(const std::vector<Group>& groups, int x, int y,
                                           int width, int height)
{
    const auto spare = juce::jmax(0, width - neededWidth(groups));
    // A single group gives 0 gaps, and the test in the loop then avoids dividing by it.
    const auto gaps = juce::jmax(0, (int)groups.size() - 1);
    std::vector<juce::Rectangle<int>> bounds;
    int remaining = width;

    for (size_t g = 0; g < groups.size(); ++g)
    {
        for (size_t i = 0; i < groups[g].size(); ++i)
        {
            const auto gap = i > 0 ? juce::jmin(remaining, gapInsideGroup) : 0;
            // When the row is too narrow, later items shrink, down to zero width, instead of
            // overrunning it.
            const auto w = juce::jmin(remaining - gap, groups[g][i].preferredWidth);
            bounds.emplace_back(x + gap, y, w, height);
            x += gap + w;
            remaining -= gap + w;
        }
        if ((int)g < gaps)
        {
            // The first gaps take the remainder one pixel each: 11 spare over 3 gaps gives 4, 4
            // and 3.
            const auto groupGap =
                juce::jmin(remaining, spare / gaps + ((int)g < spare % gaps ? 1 : 0));
            x += groupGap;
            remaining -= groupGap;
        }
    }
    return bounds;
}
} // namespace velq::editor::layout
