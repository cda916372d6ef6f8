/*
 * Darkens the needle colour for the pivot cap and tints both colours when a meter is bypassed.
 */
#include "NeedleColours.h"

#include "VuScale.h"

namespace velq::vu
{
namespace
{
constexpr float pivotDarkening = 0.35f;

juce::Colour dimmed(juce::Colour colour)
{
    // The overlays may change the alpha, so it is set back to the needle's own.
    return colour.overlaidWith(bypassShade)
        .overlaidWith(bypassWash)
        .withAlpha(needleColour.getAlpha());
}
} // namespace

juce::Colour pivotColourOf(juce::Colour needle)
{
    return needle.darker(pivotDarkening);
}

NeedleColours NeedleColours::forBypass(bool bypassed)
{
    NeedleColours colours{needleColour, pivotColourOf(needleColour)};
    if (bypassed)
        colours = {dimmed(colours.needle), dimmed(colours.pivot)};
    return colours;
}
} // namespace velq::vu
