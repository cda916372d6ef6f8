#include "NeedleBackdrop.h"

#include "VelqVuMeter.h"

namespace velq::vu
{
NeedleBackdrop::NeedleBackdrop()
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    windowPixelScale = [this]() -> std::optional<float>
    {
        auto* peer = getPeer();
        if (peer == nullptr)
            return std::nullopt;
        return (float)peer->getPlatformScaleFactor() *
               juce::Desktop::getInstance().getGlobalScaleFactor();
    };
}

namespace
{
/** The same picture without its alpha channel when every pixel is opaque, so that drawing
    it back is a copy rather than a blend of each pixel; otherwise the picture itself. */
juce::Image withoutAlphaIfOpaque(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x, y))
                    ->getAlpha() != 0xFF)
                return image;
    juce::Image opaque(juce::Image::RGB, image.getWidth(), image.getHeight(), false,
                       juce::SoftwareImageType());
    const juce::Image::BitmapData out(opaque, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            reinterpret_cast<juce::PixelRGB*>(out.getPixelPointer(x, y))
                ->set(*reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x, y)));
    return opaque;
}

/** Where a component may draw: all of it, except that a meter draws only its plate. */
juce::Rectangle<int> drawnArea(const juce::Component& c)
{
    if (dynamic_cast<const VelqVuMeter*>(&c) != nullptr)
        return VelqVuMeter::plateArea(c.getWidth(), c.getHeight()) + c.getPosition();
    return c.getBounds();
}
} // namespace

juce::Component* NeedleBackdrop::opaqueBase() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->isOpaque())
            return c;
    return nullptr;
}

bool NeedleBackdrop::canStandIn() const
{
    const auto scale = windowPixelScale ? windowPixelScale() : std::nullopt;
    if (!scale.has_value() || *scale != 1.0f || getWidth() <= 0 || getHeight() <= 0)
        return false;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (c->isTransformed() || c->getAlpha() < 1.0f)
            return false;
    const auto* base = opaqueBase();
    if (base == nullptr)
        return false;
    // Anything drawn between the base and here could change under the copy (another
    // meter's transparent margin draws nothing).
    for (const juce::Component* c = this; c != base; c = c->getParentComponent())
    {
        const auto* parent = c->getParentComponent();
        const auto area = parent->getLocalArea(this, getLocalBounds());
        for (int i = 0; i < parent->getIndexOfChildComponent(c); ++i)
            if (const auto* sibling = parent->getChildComponent(i);
                sibling->isVisible() && drawnArea(*sibling).intersects(area))
                return false;
    }
    return true;
}

void NeedleBackdrop::update()
{
    if (const auto standIn = canStandIn(); standIn != isOpaque())
        setOpaque(standIn); // repaints this area in the new way
}

NeedleBackdrop::Placement NeedleBackdrop::placement() const
{
    Placement p;
    p.base = opaqueBase();
    for (const juce::Component* c = this; c != nullptr && c != p.base; c = c->getParentComponent())
        p.bounds.push_back(c->getBounds());
    if (p.base != nullptr)
        p.bounds.push_back(p.base->getLocalBounds());
    return p;
}

void NeedleBackdrop::paintBeneath(juce::Graphics& g) const
{
    std::vector<juce::Component*> chain; // from the parent up to the opaque base
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        chain.push_back(c);
        if (c->isOpaque())
            break;
    }
    // Top down, each in its own coordinates and clipped to itself, as the framework does.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(-(*it)->getLocalPoint(this, juce::Point<int>()));
        if (g.reduceClipRegion((*it)->getLocalBounds()))
            (*it)->paint(g);
    }
}

void NeedleBackdrop::paint(juce::Graphics& g)
{
    if (!isOpaque())
        return; // transparent: what lies beneath paints itself
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        // Painted at another density than the window's (a snapshot): no copy fits.
        paintBeneath(g);
        return;
    }
    if (const auto now = placement(); !copy.isValid() || !(copyPlacement == now))
    {
        // Rendered as the window renders it, on cleared ARGB pixels.
        juce::Image rendered(juce::Image::ARGB, getWidth(), getHeight(), true,
                             juce::SoftwareImageType());
        {
            juce::Graphics render(rendered);
            paintBeneath(render);
        }
        copy = withoutAlphaIfOpaque(rendered);
        copyPlacement = now;
    }
    g.setOpacity(1.0f);
    g.drawImageAt(copy, 0, 0);
}
} // namespace velq::vu
