/*
 * Lays out dial, pivot and needle from a meter's size, then converts scale positions into points
 * and clamped pixel boxes. Painting and the native geometry both start from forSize, so they agree
 * on where the needle lies.
 */
#include "VuDialGeometry.h"

#include "VuScale.h"

#include <cmath>

namespace velq::vu
{
namespace
{
constexpr float dialLeft = 0.27f, dialTop = 0.22f, dialWidth = 0.46f, dialHeight = 0.43f;
constexpr float pivotHeight = 0.87f, baseHeight = 0.88f;
constexpr float radiusOfDialWidth = 0.62f;
constexpr float needleOverhang = 7.0f;
constexpr int needleBoxMargin = 6;
} // namespace

VuDialGeometry VuDialGeometry::forSize(int width, int height)
{
    VuDialGeometry g;
    g.width = width;
    g.height = height;
    // A width of 402 leaves 400: the dial starts at 109, is 184 wide and has its pivot at 201, the
    // middle.
    g.innerWidth = (float)juce::jmax(width - 2, 0);
    g.innerHeight = (float)juce::jmax(height - 2, 0);
    g.dial = {1.0f + dialLeft * g.innerWidth, 1.0f + dialTop * g.innerHeight,
              juce::jmax(0.0f, dialWidth * g.innerWidth),
              juce::jmax(0.0f, dialHeight * g.innerHeight)};
    g.pivot = {g.dial.getX() + g.dial.getWidth() * 0.5f,
               g.dial.getY() + pivotHeight * g.dial.getHeight()};
    g.base = {g.pivot.x, g.dial.getY() + baseHeight * g.dial.getHeight()};
    g.scaleRadius = radiusOfDialWidth * g.dial.getWidth();
    // The overhang is a fixed number of pixels, so the needle keeps some length even when the dial
    // has no width.
    g.needleLength = g.scaleRadius + needleOverhang;
    return g;
}

juce::Point<float> VuDialGeometry::pointAt(float fraction, float radius) const
{
    const auto theta = juce::degreesToRadians(needleAngleDegrees(fraction));
    return {pivot.x + radius * std::cos(theta), pivot.y - radius * std::sin(theta)};
}

juce::Rectangle<int> VuDialGeometry::needleBox(float fraction) const
{
    // Growing the span first gives an upright needle, which has no width of its own, a box about
    // 12 pixels wide.
    const auto span =
        juce::Rectangle<float>(base, needleTip(fraction)).expanded((float)needleBoxMargin);
    const auto left = juce::jmax(0, (int)std::floor(span.getX()));
    const auto top = juce::jmax(0, (int)std::floor(span.getY()));
    const auto right = juce::jmin(width, (int)std::ceil(span.getRight()));
    const auto bottom = juce::jmin(height, (int)std::ceil(span.getBottom()));
    // Reached for a meter without area or a needle wholly outside it; repaintNeedleAt then skips
    // the repaint.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}
} // namespace velq::vu
