/*
 * Shows one needle through the platform's layers and a slot in a shared clock, redoing only what
 * differs from what was last presented. A call to present attaches to the view, updates the
 * layers, writes the slot and gets the clock running; from then on the clock's ticks move the
 * stroke. The slot is always given back before the layers it draws into are removed. The clock is
 * held by bare pointer, so it must outlive the needle or be unbound first with bindTo(nullptr).
 */
#include "NativeNeedle.h"

namespace velq::vu
{
NativeNeedle::NativeNeedle(std::unique_ptr<NeedlePlatform> p) : platform(std::move(p))
{
    if (platform == nullptr)
        platform = makeNeedlePlatform();
}

NativeNeedle::~NativeNeedle()
{
    detach();
}

void NativeNeedle::bindTo(NeedleClock* newClock)
{
    // The old clock must still be in place here, because detach gives the slot back to it.
    if (clock != newClock)
        detach();
    clock = newClock;
}

bool NativeNeedle::attach(void* view, const NeedleGeometry& geometry)
{
    if (clock == nullptr || view == nullptr || !platform->viewHasLayer(view) ||
        geometry.frameWidth <= 0.0f || geometry.frameHeight <= 0.0f)
        return false;
    if (platform->hasLayers() && platform->attachedView() != view)
        detach();
    // A true result makes the next comparison in present fail, so the layers are updated in full.
    if (platform->attachTo(view))
        presented = false;
    return true;
}

bool NativeNeedle::present(void* view, Presentation p)
{
    if (!attach(view, p.geometry))
    {
        detach();
        return false;
    }

    const auto placement = platform->place(view, p.geometry.frame());
    const auto sameShape = presented && presentedGeometry.sameShape(p.geometry) &&
                           presentedScale == placement.contentsScale &&
                           platform->containerFrameEquals(placement.frame);
    const auto sameCovers = presentedCovers == p.coverPath;
    const auto sameColours =
        presentedNeedleColour == p.needleColour && presentedPivotColour == p.pivotColour;
    const auto layersChange = !(sameShape && sameCovers && sameColours);
    if (layersChange)
        platform->update(makeUpdate(p, placement, !sameShape || !sameCovers));

    using Mode = NeedleClock::WriteMode;
    // A hidden needle gets the whole slot even if its shape is unchanged, so that it reappears at
    // startFraction with the new level; a change of colour alone gives shapeOnly, which leaves a
    // moving needle where it is.
    const auto mode = !sameShape || platform->isHidden()
                          ? Mode::whole
                          : (layersChange ? Mode::shapeOnly : Mode::activateOnly);
    if (!clock->writeSlot(this, slot, mode,
                          {platform->needleStroke(), p.geometry, p.needleColour, p.pivotColour,
                           p.coverPath, std::move(p.level), p.startFraction}))
    {
        platform->setHidden(true);
        return false;
    }
    platform->setHidden(false);
    remember(p, placement.contentsScale); // all but the level, moved into the slot

    if (const auto screen = platform->screenOf(view))
        clock->bindDisplay(screen->displayId, screen->maxFps);
    clock->updateRunning();
    if (clock->isRunning())
        return true;
    // A needle without ticks would stand still, so it is hidden, but the slot and layers are kept
    // for the next attempt.
    clock->deactivateSlot(slot);
    clock->updateRunning();
    platform->setHidden(true);
    return false;
}

LayerUpdate NativeNeedle::makeUpdate(const Presentation& p, const LayerPlacement& placement,
                                     bool rebuildMask) const
{
    LayerUpdate update;
    update.placement = placement;
    update.rebuildMask = rebuildMask;
    update.maskHoles = p.coverPath;
    // Covers arrive in host view coordinates, while the mask starts at the frame's corner: with
    // frameX 10, a hole at x 25 lands at 15.
    update.maskHoles.applyTransform(
        juce::AffineTransform::translation(-p.geometry.frameX, -p.geometry.frameY));
    update.lineWidth = p.geometry.lineWidth;
    update.needleColour = p.needleColour;
    update.pivotSquare = p.geometry.pivotSquare();
    update.pivotColour = p.pivotColour;
    return update;
}

void NativeNeedle::remember(const Presentation& p, double contentsScale)
{
    presentedGeometry = p.geometry;
    presentedNeedleColour = p.needleColour;
    presentedPivotColour = p.pivotColour;
    presentedCovers = p.coverPath;
    presentedScale = contentsScale;
    presented = true;
}

void NativeNeedle::hide()
{
    if (clock != nullptr && slot >= 0)
    {
        clock->deactivateSlot(slot);
        clock->updateRunning();
    }
    if (platform->hasLayers() && !platform->isHidden())
        platform->setHidden(true);
}

void NativeNeedle::detach()
{
    if (clock != nullptr)
    {
        // Once this returns no tick can reach the stroke, so the layers may go; a slot of -1
        // releases nothing.
        clock->releaseSlot(slot);
        clock->updateRunning();
    }
    slot = -1;
    if (platform->hasLayers())
        platform->removeLayers();
    presented = false;
}
} // namespace velq::vu
