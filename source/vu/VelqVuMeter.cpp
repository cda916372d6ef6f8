/*
 * Paints one meter's face and shows its needle either painted or through a native layer, with
 * nativeActive recording which. updateLevel reads the level into targetFraction and, while
 * painting, invalidates the old and new needle areas; paint then draws the cached face and
 * paintOverChildren the needle. syncNeedlePresentation can switch to the native layer, for which
 * presentNeedle gathers the transform, colours, covers and level function. The watcher presents
 * again after moves and visibility changes, and a refusal brings the painted needle back.
 */
#include "VelqVuMeter.h"

#include "NeedleColours.h"
#include "OpaqueCover.h"
#include "VuFacePainter.h"
#include "VuScale.h"
#include "processor/VelqAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float movementThreshold = 0.0001f;
constexpr float maxPixelScale = 16.0f;
constexpr float needleThickness = 2.6f;
constexpr float capDiameter = 6.5f;
constexpr int sweepSteps = 32;
constexpr int sweepMargin = 6;

bool approximatelyEqual(float a, float b)
{
    // Infinities match only themselves and NaN matches nothing, so a NaN scale would never count
    // as a cache hit.
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const auto difference = std::abs(a - b);
    const auto magnitude = juce::jmax(std::abs(a), std::abs(b));
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * magnitude;
}

/** The affine map from one component's coordinates to another's, through every position
    and transform on the way, fixed by where (0, 0), (1, 0) and (0, 1) land. */
juce::AffineTransform affineMapBetween(const juce::Component& from, const juce::Component& to)
{
    const auto origin = to.getLocalPoint(&from, juce::Point<float>());
    // Taking the origin away leaves the linear part. For a map that doubles and then moves by (10,
    // 20), (1, 0) lands on (12, 20), which gives the axis (2, 0).
    const auto xAxis = to.getLocalPoint(&from, juce::Point<float>(1.0f, 0.0f)) - origin;
    const auto yAxis = to.getLocalPoint(&from, juce::Point<float>(0.0f, 1.0f)) - origin;
    return {xAxis.x, yAxis.x, origin.x, xAxis.y, yAxis.y, origin.y};
}

// isVisible reports a component's own flag only, so a hidden parent has to be found by walking up.
bool isVisibleUpwards(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}
} // namespace

//==============================================================================
class VelqVuMeter::Watcher final : public juce::ComponentMovementWatcher
{
public:
    explicit Watcher(VelqVuMeter& m) : juce::ComponentMovementWatcher(&m), meter(m) {}

    void componentMovedOrResized(juce::Component& c, bool moved, bool resized) override
    {
        // The base class keeps its record of the last position here and filters out moves without
        // effect. The sync below runs for every notification, filtered or not.
        juce::ComponentMovementWatcher::componentMovedOrResized(c, moved, resized);
        meter.syncNeedleGeometry();
    }
    // The base class requires this override; the work is done in the overload above.
    void componentMovedOrResized(bool, bool) override {}
    void componentVisibilityChanged() override { meter.syncNeedleGeometry(); }
    // Another peer means another native view, so the layers are given up instead of being updated
    // in place.
    void componentPeerChanged() override { meter.dropNativeNeedle(); }

    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    VelqVuMeter& meter;
};

//==============================================================================
VelqVuMeter::VelqVuMeter(VelqAudioProcessor& p, int meterChannel,
                         std::unique_ptr<velq::vu::NeedlePlatform> platform)
    : processor(p), channel(meterChannel), nativeNeedle(std::move(platform)),
      watcher(std::make_unique<Watcher>(*this))
{
    // As a child, the backdrop is drawn after the face in paint and before the needle in
    // paintOverChildren.
    addAndMakeVisible(backdrop);
}

VelqVuMeter::~VelqVuMeter()
{
    nativeNeedle.detach();
    // The watcher's callbacks use the meter, so it goes while the other members still exist.
    watcher.reset();
}

float VelqVuMeter::readDeflection() const
{
    return processor.getMeterLevel(channel);
}

juce::Rectangle<int> VelqVuMeter::plateArea(int width, int height)
{
    // The scale follows the width alone; the height only clips. A width of 1002 gives u = 0.5, so
    // the plate runs from 186 to 816 across and from 128 to 758 down, if the meter is that tall.
    const auto u = std::round((float)juce::jmax(width - 2, 0)) / 2000.0f;
    const auto left = juce::jmax(0, (int)std::floor(374.0f * u - 1.0f));
    const auto top = juce::jmax(0, (int)std::floor(258.0f * u - 1.0f));
    const auto right = juce::jmin(width, (int)std::ceil(1626.0f * u + 3.0f));
    const auto bottom = juce::jmin(height, (int)std::ceil(1510.0f * u + 3.0f));
    return {left, top, juce::jmax(0, right - left), juce::jmax(0, bottom - top)};
}

void VelqVuMeter::resized()
{
    backdrop.setBounds(sweepBox());
}

void VelqVuMeter::updateLevel()
{
    backdrop.update();
    const auto f = velq::vu::vuDeflectionToScaleFraction(readDeflection());
    // Stored even while the native needle runs, because presentNeedle and the return to painting
    // both start from it.
    targetFraction = f;
    // Compared with the needle last painted, not the last reading, so slow drift adds up: of two
    // steps of 0.00006, the first is skipped and the second repaints.
    if (std::abs(f - shownFraction) < movementThreshold || nativeActive)
        return;
    // The old area must be cleared and the new one drawn. shownFraction changes only in
    // paintOverChildren, so it still names the painted needle if several updates come before one
    // paint.
    repaintNeedleAt(shownFraction);
    repaintNeedleAt(f);
}

void VelqVuMeter::repaintNeedleAt(float fraction)
{
    const auto box = velq::vu::VuDialGeometry::forSize(getWidth(), getHeight()).needleBox(fraction);
    if (!box.isEmpty())
        repaint(box);
}

//==============================================================================
void VelqVuMeter::paint(juce::Graphics& g)
{
    const auto s =
        juce::jlimit(1.0f, maxPixelScale, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto pixelWidth = (int)std::ceil((float)getWidth() * s);
    const auto pixelHeight = (int)std::ceil((float)getHeight() * s);
    if (!faceCacheMatches(pixelWidth, pixelHeight, s))
        rebuildStaticLayer(s);

    // Where the backdrop stands in, pixels map one for one and the face is transparent
    // outside its plate: repaints of the other meter's needle that cross this meter's
    // margin then draw nothing here instead of blending empty pixels.
    if (backdrop.isOpaque() && !g.reduceClipRegion(plateArea(getWidth(), getHeight())))
        return;
    if (staticLayer.isValid())
    {
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImage(staticLayer, 0, 0, getWidth(), getHeight(), 0, 0, staticLayer.getWidth(),
                    staticLayer.getHeight());
    }
}

void VelqVuMeter::paintOverChildren(juce::Graphics& g)
{
    // Drawing here as well would show a second needle beside the native one.
    if (nativeActive)
        return;
    shownFraction = targetFraction;
    paintNeedle(g, shownFraction);
}

bool VelqVuMeter::faceCacheMatches(int pixelWidth, int pixelHeight, float scale) const
{
    return staticLayer.isValid() && staticLayerWidth == pixelWidth &&
           staticLayerHeight == pixelHeight && approximatelyEqual(staticLayerScale, scale);
}

void VelqVuMeter::rebuildStaticLayer(float scale)
{
    // Must round exactly as paint does, or faceCacheMatches would fail and the face be redrawn on
    // every paint. A width of 101 at scale 1.5 is 151.5, so 152 pixels.
    staticLayerWidth = (int)std::ceil((float)getWidth() * scale);
    staticLayerHeight = (int)std::ceil((float)getHeight() * scale);
    staticLayerScale = scale;
    if (staticLayerWidth <= 0 || staticLayerHeight <= 0)
    {
        // An invalid image never matches the cache, so the next paint tries again.
        staticLayer = {};
        return;
    }
    staticLayer = juce::Image(juce::Image::ARGB, staticLayerWidth, staticLayerHeight, true,
                              juce::NativeImageType());
    juce::Graphics face(staticLayer);
    // The face is laid out in component units; this transform alone brings it to pixel density.
    face.addTransform(juce::AffineTransform::scale(scale));
    velq::vu::paintVuFace(face, velq::vu::VuDialGeometry::forSize(getWidth(), getHeight()));
}

void VelqVuMeter::paintNeedle(juce::Graphics& g, float fraction) const
{
    const auto dial = velq::vu::VuDialGeometry::forSize(getWidth(), getHeight());
    juce::Path needle;
    needle.startNewSubPath(dial.base);
    needle.lineTo(dial.needleTip(fraction));
    g.setColour(velq::vu::needleColour);
    g.strokePath(needle, juce::PathStrokeType(needleThickness, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
    g.setColour(velq::vu::pivotColourOf(velq::vu::needleColour));
    g.fillEllipse(juce::Rectangle<float>(capDiameter, capDiameter).withCentre(dial.base));
}

//==============================================================================
void VelqVuMeter::setNeedleClock(velq::vu::NeedleClock* clock)
{
    // Detached before the pointer changes, so the needle lets go of the old clock first. It is
    // then painted until syncNeedlePresentation succeeds with the new one; a null clock keeps it
    // painted.
    nativeNeedle.detach();
    const auto wasActive = std::exchange(nativeActive, false);
    if (wasActive)
        repaintNeedleAt(targetFraction);
    needleClock = clock;
    nativeNeedle.bindTo(clock);
}

void VelqVuMeter::syncNeedlePresentation(bool isBypassed)
{
    // Kept because syncNeedleGeometry presents again later without being told the bypass state.
    bypassed = isBypassed;
    if (!presentNeedle())
    {
        fallBackToPaintedNeedle();
        return;
    }
    if (!nativeActive)
    {
        nativeActive = true;
        // With nativeActive set, this repaint draws no needle and so clears the painted one.
        repaintNeedleAt(targetFraction);
    }
}

void VelqVuMeter::syncNeedleGeometry()
{
    // Only keeps or ends native display; starting it is left to syncNeedlePresentation.
    if (nativeActive && !presentNeedle())
        fallBackToPaintedNeedle();
}

void VelqVuMeter::fallBackToPaintedNeedle()
{
    // Runs before the early return so that a meter without a window detaches even if its needle is
    // already painted. With a window, the needle is only hidden.
    if (getPeer() == nullptr)
        nativeNeedle.detach();
    if (!nativeActive)
        return;
    nativeNeedle.hide();
    // Cleared before the repaint is carried out, since paintOverChildren draws nothing while it is
    // set.
    nativeActive = false;
    repaintNeedleAt(targetFraction);
}

void VelqVuMeter::dropNativeNeedle()
{
    nativeNeedle.detach();
    if (std::exchange(nativeActive, false))
        repaintNeedleAt(targetFraction);
}

bool VelqVuMeter::presentNeedle()
{
    void* view = needleClock != nullptr && isVisibleUpwards(*this) ? nativeNeedle.hostViewOf(*this)
                                                                   : nullptr;
    if (view == nullptr)
        return false;

    juce::Path covers;
    // Covers are collected in meter coordinates and moved to the host view below with the same
    // transform as the needle, so holes and needle stay aligned.
    if (!collectCovers(sweepBox(), covers))
        return false;

    const auto toHost = hostViewTransform();
    covers.applyTransform(toHost);
    const auto colours = velq::vu::NeedleColours::forBypass(bypassed);
    return nativeNeedle.present(view, {needleGeometry(toHost), colours.needle.getARGB(),
                                       colours.pivot.getARGB(), std::move(covers), levelFunction(),
                                       targetFraction});
}

std::function<float()> VelqVuMeter::levelFunction() const
{
    // Runs on the display clock's thread: the processor's meter reading is lock-free.
    return [&source = processor, ch = channel]
    { return velq::vu::vuDeflectionToScaleFraction(source.getMeterLevel(ch)); };
}

juce::AffineTransform VelqVuMeter::hostViewTransform() const
{
    const auto* top = getTopLevelComponent();
    // The desktop scale is applied last and so scales the offset too: a meter at (10, 20) with
    // factor 1.5 has its origin at (15, 30).
    return affineMapBetween(*this, *top).scaled(top->getDesktopScaleFactor());
}

velq::vu::NeedleGeometry VelqVuMeter::needleGeometry(const juce::AffineTransform& toHost) const
{
    const auto dial = velq::vu::VuDialGeometry::forSize(getWidth(), getHeight());
    velq::vu::NeedleGeometry g;
    // The rectangle sorts its two corners, so a mirrored transform still gives a positive size.
    const auto frame = juce::Rectangle<float>(
        juce::Point<float>().transformedBy(toHost),
        juce::Point<float>((float)getWidth(), (float)getHeight()).transformedBy(toHost));
    g.frameX = frame.getX();
    g.frameY = frame.getY();
    g.frameWidth = frame.getWidth();
    g.frameHeight = frame.getHeight();
    g.mat00 = toHost.mat00;
    g.mat01 = toHost.mat01;
    g.mat02 = toHost.mat02;
    g.mat10 = toHost.mat10;
    g.mat11 = toHost.mat11;
    g.mat12 = toHost.mat12;
    g.baseX = dial.base.x;
    g.baseY = dial.base.y;
    g.pivotX = dial.pivot.x;
    g.pivotY = dial.pivot.y;
    g.length = dial.needleLength;
    g.startAngle = velq::vu::scaleStartDegrees;
    g.endAngle = velq::vu::scaleEndDegrees;
    // The length of the mapped x axis is the scale, whatever the rotation. Thickness and cap need
    // it here because segmentAt and pivotSquare transform only points; at scale 2 the line is 5.2
    // wide.
    const auto s = std::hypot(g.mat00, g.mat10);
    g.lineWidth = needleThickness * s;
    g.pivotDiameter = capDiameter * s;
    return g;
}

juce::Rectangle<int> VelqVuMeter::sweepBox() const
{
    const auto dial = velq::vu::VuDialGeometry::forSize(getWidth(), getHeight());
    juce::Rectangle<float> sweep;
    for (int i = 0; i <= sweepSteps; ++i)
    {
        // Both ends of the scale are sampled exactly, as i / 32 reaches 0 and 1.
        const auto span = juce::Rectangle<float>(dial.base, dial.needleTip((float)i / sweepSteps));
        // An exactly upright needle spans no width and is skipped; its neighbours cover it. The
        // first usable span replaces the default rectangle, which would otherwise pull the union
        // to (0, 0).
        if (!span.isEmpty())
            sweep = sweep.isEmpty() ? span : sweep.getUnion(span);
    }
    if (sweep.isEmpty())
        return {};
    // The margin has to take in half the line (1.3), the cap's radius (3.25) and the arc's bulge
    // between samples.
    sweep = sweep.expanded((float)sweepMargin);
    const auto left = juce::jmax(0, (int)std::floor(sweep.getX()));
    const auto top = juce::jmax(0, (int)std::floor(sweep.getY()));
    const auto right = juce::jmin(getWidth(), (int)std::ceil(sweep.getRight()));
    const auto bottom = juce::jmin(getHeight(), (int)std::ceil(sweep.getBottom()));
    return {left, top, juce::jmax(0, right - left), juce::jmax(0, bottom - top)};
}

bool VelqVuMeter::collectCovers(juce::Rectangle<int> box, juce::Path& covers) const
{
    // Anything drawn in front of the sweep either cuts a known opaque hole into the native
    // needle or forces the painted needle, which the normal paint order handles.
    for (const juce::Component* current = this; current->getParentComponent() != nullptr;
         current = current->getParentComponent())
    {
        auto* parent = current->getParentComponent();
        // Later children are drawn in front. Climbing the parents also catches components that
        // cover an ancestor.
        for (int i = parent->getIndexOfChildComponent(current) + 1;
             i < parent->getNumChildComponents(); ++i)
        {
            auto* sibling = parent->getChildComponent(i);
            if (!sibling->isVisible())
                continue;
            const auto boxInSibling = sibling->getLocalArea(this, box);
            auto* cover = dynamic_cast<const velq::vu::OpaqueCover*>(sibling);
            // A translucent component lets the needle show through, so its opaque shape does not
            // count and it is treated like any other sibling below.
            if (cover != nullptr && sibling->getAlpha() >= 1.0f)
            {
                const auto shape = cover->opaqueShape();
                juce::Path hole;
                hole.addRoundedRectangle(shape.bounds, shape.cornerSize);
                if (!hole.getBounds().intersects(boxInSibling.toFloat()))
                    continue;
                hole.applyTransform(affineMapBetween(*sibling, *this));
                // Compares bounding boxes, so it also refuses a hole lying between earlier ones:
                // with holes at 0 to 10 and 40 to 50, one at 20 to 30 meets their joint box. The
                // result is a painted needle.
                if (!covers.isEmpty() && covers.getBounds().intersects(hole.getBounds()))
                    return false;
                covers.addPath(hole);
                continue;
            }
            const auto* otherMeter = dynamic_cast<const VelqVuMeter*>(sibling);
            // Another meter paints only its plate, so its transparent margin may cross this sweep
            // without ending native display.
            const auto covered = otherMeter != nullptr
                                     ? plateArea(sibling->getWidth(), sibling->getHeight())
                                     : sibling->getLocalBounds();
            if (covered.intersects(boxInSibling))
                return false;
        }
    }
    return true;
}
