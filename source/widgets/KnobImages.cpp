/*
 * Loads each knob picture on first use into a function-local static and hands it out by reference,
 * so decoding and rescaling happen once per accessor.
 */
#include "widgets/KnobImages.h"

#include "widgets/EmbeddedResources.h"

namespace velq::ui::knobImages
{
namespace
{

constexpr int largeSide = 768;
constexpr int smallSide = 512;

juce::Image loadRescaled(const char* fileName, int side)
{
    const auto resource = findEmbeddedResource(fileName);
    // An invalid result is kept by the static as well, so a failed load is not tried again.
    if (resource.isEmpty())
        return {};

    const auto picture =
        juce::ImageCache::getFromMemory(resource.data, static_cast<int>(resource.size));
    // Checked before rescaling, since undecodable bytes give an invalid image.
    if (!picture.isValid())
        return {};
    return picture.rescaled(side, side, juce::Graphics::highResamplingQuality);
}

} // namespace

const juce::Image& largeKnob()
{
    static const juce::Image image = loadRescaled(largeKnobFileName, largeSide);
    return image;
}

const juce::Image& smallKnob()
{
    static const juce::Image image = loadRescaled(smallKnobFileName, smallSide);
    return image;
}

const juce::Image& knobComboSlider()
{
    static const juce::Image image = loadRescaled(smallKnobFileName, smallSide);
    return image;
}

const juce::Image& knobComboBox()
{
    static const juce::Image image = loadRescaled(smallKnobFileName, smallSide);
    return image;
}

} // namespace velq::ui::knobImages
