#pragma once

#include "VuDialGeometry.h"

#include <juce_graphics/juce_graphics.h>

namespace velq::vu
{
/** Draws everything of a meter but its needle: plate, screws, dial window and the printed
    scale. Laid out in design units of 1/2000 of the meter's inner width. */
void paintVuFace(juce::Graphics& g, const VuDialGeometry& geometry);

/** Draws text with the centre of its glyphs' bounding box (not the line box) on a point. */
void drawGlyphsCentredAt(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Point<float> centre);

/** Size of the glyphs' bounding box of a line of text. */
juce::Rectangle<float> glyphBounds(const juce::String& text, const juce::Font& font);
} // namespace velq::vu
