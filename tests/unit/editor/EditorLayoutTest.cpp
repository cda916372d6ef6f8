/*
 * Checks how a row of grouped parts is laid out: parts keep their widths while they fit, parts
 * within a group are 4 apart, and spare width is shared between the groups. The functions return
 * rectangles, so the components serve only as identities.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace layout = velq::editor::layout;

namespace
{
// The groups hold pointers into parts, so the vector must outlive them and must not be resized. It
// needs at least 11 elements, one for each width below.
std::vector<layout::Group> secondBarGroups(std::vector<juce::Component>& parts)
{
    const std::vector<std::vector<int>> widths{
        {38, 30}, {20, 96, 56}, {26, 96, 56}, {110, 104}, {84}};
    std::vector<layout::Group> groups;
    size_t next = 0;
    for (const auto& group : widths)
    {
        groups.emplace_back();
        for (auto w : group)
            groups.back().push_back({&parts[next++], w});
    }
    return groups;
}
} // namespace

TEST(EditorLayout, SecondBarRowMatchesTheDesignTable)
{
    std::vector<juce::Component> parts(11);
    const auto bounds = layout::placeRow(secondBarGroups(parts), layout::rowX, layout::rowY,
                                         layout::rowWidth, layout::rowHeight);
    const std::vector<juce::Rectangle<int>> expected{
        {28, 81, 38, 30},   {70, 81, 30, 30},   {118, 81, 20, 30}, {142, 81, 96, 30},
        {242, 81, 56, 30},  {315, 81, 26, 30},  {345, 81, 96, 30}, {445, 81, 56, 30},
        {518, 81, 110, 30}, {632, 81, 104, 30}, {753, 81, 84, 30}};
    ASSERT_EQ(bounds, expected);
    // The last part ends exactly at the row's right edge. The four group gaps share 69 pixels as
    // 18, 17, 17 and 17.
    EXPECT_EQ(bounds.back().getRight(), 837);
}

TEST(EditorLayout, RowThatDoesNotFitShrinksLaterPartsAndDropsGroupGaps)
{
    std::vector<juce::Component> parts(3);
    const std::vector<layout::Group> groups{{{&parts[0], 60}, {&parts[1], 60}}, {{&parts[2], 60}}};
    const auto bounds = layout::placeRow(groups, 10, 0, 100, 20);
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0], juce::Rectangle<int>(10, 0, 60, 20));
    EXPECT_EQ(bounds[1], juce::Rectangle<int>(74, 0, 36, 20)); // gap 4, then what is left
    EXPECT_EQ(bounds[2], juce::Rectangle<int>(110, 0, 0, 20)); // nothing left
}

TEST(EditorLayout, SpareWidthGoesToEarlierGapsFirst)
{
    std::vector<juce::Component> parts(3);
    const std::vector<layout::Group> groups{
        {{&parts[0], 10}}, {{&parts[1], 10}}, {{&parts[2], 10}}};
    // The parts take 30 of the 35. The second starts at 10 + 3 = 13 and the third at 13 + 10 + 2 =
    // 25.
    const auto bounds = layout::placeRow(groups, 0, 0, 35, 10); // spare 5 over 2 gaps: 3, 2
    EXPECT_EQ(bounds[1].getX(), 13);
    EXPECT_EQ(bounds[2].getX(), 25);
    EXPECT_EQ(bounds[2].getRight(), 35);
}
