/*
 * Draws one line of faceplate text in the shared face font and ink colour, on whole-unit bounds.
 */
#include "PanelText.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <cmath>

namespace velq::ui
{
void drawPanelText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, float textHeight)
{
    g.setFont(faceFont(textHeight, true));
    g.setColour(palette::ink);
    // Position and size are rounded separately: x 10.4 with width 20.4 gives 10 and 20.
    const juce::Rectangle<int> rounded{(int)std::round(area.getX()), (int)std::round(area.getY()),
                                       (int)std::round(area.getWidth()),
                                       (int)std::round(area.getHeight())};
    g.drawText(text, rounded, justification, true);
}
} // namespace velq::ui
