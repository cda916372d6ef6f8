#pragma once

#include <juce_graphics/juce_graphics.h>

// Layout rules of the hardware look that do not need a Graphics context, kept apart so
// that their edge cases can be checked directly.
namespace velq::ui::geometry
{

struct DropdownLayout
{
    juce::Rectangle<float> chevronBox;
    juce::Rectangle<float> textArea;
};

// Chevron at the right of a flat bar field, text area narrowed on both sides so that the
// text stays centred. Never produces negative sizes.
DropdownLayout dropdownLayout(juce::Rectangle<float> field);

// Rotation of the knob-combo picture for the selected item, in radians clockwise from
// 12 o'clock: straight up with fewer than two items, else spread over +/- 140.4 degrees.
float knobComboAngle(int numItems, int selectedIndex);

struct RotaryKnob
{
    juce::Point<float> centre;
    float diameter = 0.0f;
};

// Knob centre and diameter inside a rotary slider's bounds; a text box below the knob
// takes its bottom 22 pixels.
RotaryKnob rotaryKnob(juce::Rectangle<int> sliderArea, bool hasTextBox);

// Tooltip placement: above the pointer when it fits below the parent's top, else below
// it, always inside the parent area.
juce::Rectangle<int> tooltipBounds(float textWidth, juce::Point<int> screenPos,
                                   juce::Rectangle<int> parentArea);

} // namespace velq::ui::geometry
