/*
 * Renders the rack artwork into an image at the display's pixel density and draws that image on
 * each paint, building it anew only when the pixel size or scale changes. The bypass dimming is
 * painted separately, over the child components, so switching it leaves the image alone.
 */
#include "VelqAudioProcessorEditor.h"

#include "vu/VuScale.h"

#include <cmath>

namespace
{
// The artwork cache follows the display's density, within bounds that keep it sharp
// without unbounded memory.
constexpr float minCacheScale = 1.0f;
constexpr float maxCacheScale = 4.0f;
} // namespace

VelqAudioProcessorEditor::RackComponent::RackComponent(VelqAudioProcessorEditor& owner)
    : editor(&owner)
{
}

void VelqAudioProcessorEditor::RackComponent::setBypassed(bool shouldDim)
{
    if (bypassed == shouldDim)
        return;
    bypassed = shouldDim;
    repaint();
}

void VelqAudioProcessorEditor::RackComponent::paint(juce::Graphics& g)
{
    // The larger of the two scales wins, then is held between 1 and 4. At 1.5 a width of 801 needs
    // 1201.5 pixels, rounded up to 1202 so the edge is not cut.
    auto s = juce::jmax(juce::Component::getApproximateScaleFactorForComponent(this),
                        g.getInternalContext().getPhysicalPixelScaleFactor());
    s = s < minCacheScale ? minCacheScale : juce::jmin(s, maxCacheScale);
    const auto pixelWidth = (int)std::ceil((float)getWidth() * s);
    const auto pixelHeight = (int)std::ceil((float)getHeight() * s);

    // The scale is compared as well, since rounding up can give two close scales the same pixel
    // size.
    const auto upToDate = cachedFace.isValid() && cachedWidth == pixelWidth &&
                          cachedHeight == pixelHeight && juce::approximatelyEqual(cachedScale, s);
    if (!upToDate && pixelWidth > 0 && pixelHeight > 0)
    {
        cachedFace =
            juce::Image(juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::NativeImageType());
        juce::Graphics artwork(cachedFace);
        // The transform lets paintRack work in component units whatever the density.
        artwork.addTransform(juce::AffineTransform::scale(s));
        editor->paintRack(artwork, getWidth(), getHeight());
        cachedWidth = pixelWidth;
        cachedHeight = pixelHeight;
        cachedScale = s;
    }

    if (cachedFace.isValid())
    {
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(cachedFace, 0, 0, getWidth(), getHeight(), 0, 0, cachedFace.getWidth(),
                    cachedFace.getHeight());
    }
}

void VelqAudioProcessorEditor::RackComponent::paintOverChildren(juce::Graphics& g)
{
    if (!bypassed)
        return;
    g.setColour(velq::vu::bypassShade);
    g.fillRect(getLocalBounds());
    g.setColour(velq::vu::bypassWash);
    g.fillRect(getLocalBounds());
}
