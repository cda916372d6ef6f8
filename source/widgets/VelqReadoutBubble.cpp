/*
 * Fills the bubble and reports its opaque area from one shared shape, so the area that other
 * layers rely on stays equal to the pill that is drawn.
 */
#include "widgets/VelqReadoutBubble.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

namespace velq::ui::bubbleLook
{

constexpr float pillCorner = 5.0f;
constexpr float textSize = 16.5f;
const juce::Colour& pillColour = palette::ink;
const juce::Colour& textColour = palette::lightCream;

} // namespace velq::ui::bubbleLook

void VelqReadoutBubble::paint(juce::Graphics& g)
{
    using namespace velq::ui::bubbleLook;
    const auto shape = opaqueShape();
    g.setColour(pillColour);
    g.fillRoundedRectangle(shape.bounds, shape.cornerSize);

    g.setColour(textColour);
    g.setFont(velq::ui::faceFont(textSize, true));
    // The clamps keep the text box from turning negative in a bubble smaller than its margins: a
    // width of 10 gives 0, not -6.
    g.drawText(
        text,
        juce::Rectangle<int>(8, 2, juce::jmax(0, getWidth() - 16), juce::jmax(0, getHeight() - 4)),
        juce::Justification::centred, true);
}

velq::vu::OpaqueCover::Shape VelqReadoutBubble::opaqueShape() const
{
    using namespace velq::ui::bubbleLook;
    return {getLocalBounds().toFloat().reduced(1.0f), pillCorner};
}
