#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::ui
{
/** Engraved faceplate text: semibold face font in ink, in the area rounded to whole units,
    shortened with an ellipsis when it does not fit. */
void drawPanelText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, float textHeight);
} // namespace velq::ui
