/*
 * Computes rectangles, knob circles and angles from plain sizes, clamping so that tiny or empty
 * inputs still give usable results.
 */
#include "widgets/LookGeometry.h"

#include <cmath>

namespace velq::ui::geometry
{
namespace
{

constexpr float dropdownTextInset = 6.0f;
constexpr float chevronBoxWidth = 18.0f;

constexpr float knobComboFirstAngle = 3.8327432f; // -140.4 degrees, as 2 pi - 2.4504422
constexpr float knobComboSweep = 4.900884f;       // 280.8 degrees
constexpr float knobComboSingleAngle = juce::MathConstants<float>::twoPi;

constexpr int knobAreaInset = 8;
constexpr float sliderTextBoxReserve = 22.0f;

constexpr float tooltipPadding = 22.0f;
constexpr int tooltipHeight = 31;
constexpr int tooltipGapAbove = 33;
constexpr int tooltipGapBelow = 8;

} // namespace

DropdownLayout dropdownLayout(juce::Rectangle<float> field)
{
    auto text = field.reduced(dropdownTextInset, 0.0f);
    const auto chevron = text.removeFromRight(juce::jmin(chevronBoxWidth, text.getWidth()));
    // Removes as much on the left as the chevron took on the right: a field 100 wide leaves text
    // from 24 to 76, centred on 50.
    text.removeFromLeft(juce::jmin(chevronBoxWidth, text.getWidth()));
    return {chevron, text};
}

float knobComboAngle(int numItems, int selectedIndex)
{
    if (numItems < 2)
        return knobComboSingleAngle;

    // No selection, index -1, shows as the first item. Item 1 of 3 gives half the sweep, 2.4504 +
    // 3.8327 = 2 pi, straight up.
    const auto index = juce::jlimit(0, numItems - 1, selectedIndex);
    return static_cast<float>(index) / static_cast<float>(numItems - 1) * knobComboSweep +
           knobComboFirstAngle;
}

RotaryKnob rotaryKnob(juce::Rectangle<int> sliderArea, bool hasTextBox)
{
    // An 80 by 100 area with a text box becomes 64 by 84, leaving a knob height and diameter of
    // 62.
    const auto area = sliderArea.toFloat().reduced(static_cast<float>(knobAreaInset));
    const auto knobHeight =
        hasTextBox ? area.getHeight() - juce::jmin(area.getHeight(), sliderTextBoxReserve)
                   : area.getHeight();
    return {{area.getCentreX(), area.getY() + knobHeight / 2.0f},
            juce::jmin(area.getWidth(), knobHeight)};
}

juce::Rectangle<int> tooltipBounds(float textWidth, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea)
{
    const auto width =
        juce::jmin(static_cast<int>(std::ceil(textWidth + tooltipPadding)), parentArea.getWidth());
    const auto height = juce::jmin(tooltipHeight, parentArea.getHeight());

    // The inner jmax keeps the upper limit from falling below the lower one when the parent is
    // small.
    const auto x = juce::jlimit(parentArea.getX(),
                                parentArea.getX() + juce::jmax(parentArea.getWidth() - width, 0),
                                screenPos.x - width / 2);

    // With the parent's top at 0, a pointer at y = 20 gives -13, so the tip goes below, at 28.
    const auto above = screenPos.y - tooltipGapAbove;
    const auto y =
        juce::jlimit(parentArea.getY(),
                     parentArea.getY() + juce::jmax(parentArea.getHeight() - tooltipHeight, 0),
                     above >= parentArea.getY() ? above : screenPos.y + tooltipGapBelow);

    return {x, y, width, height};
}

} // namespace velq::ui::geometry
