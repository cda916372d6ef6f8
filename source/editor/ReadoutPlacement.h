#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the readout bubble sits on the design canvas: centred over the control it talks
    about, above it when there is room, below it otherwise, always inside the canvas. */
namespace velq::editor::readout
{
inline constexpr int bubbleHeight = 31;
inline constexpr float bubbleTextSize = 16.5f;

/** The bubble's width for a text before it is fitted to the canvas: the text's width on
    one line in the bubble font plus 22, rounded up. */
int bubbleWidthFor(const juce::String& text);

/** The bubble's bounds in design units next to an anchor given in design units. inRack
    tells whether the control sits on the rack (tighter gaps); controls of the top bar get
    their bubble on a fixed row at its top. */
juce::Rectangle<int> bubbleBounds(juce::Rectangle<float> anchor, int width, bool inRack,
                                  juce::Rectangle<int> topBarArea);
} // namespace velq::editor::readout
