/*
 * Turns the stored numbers of one needle into a comparison and into shapes in layer coordinates.
 */
#include "NeedleGeometry.h"

#include <cmath>

namespace velq::vu
{
bool NeedleGeometry::sameShape(const NeedleGeometry& other) const noexcept
{
    const auto mine = fields();
    const auto theirs = other.fields();
    for (size_t i = 0; i < mine.size(); ++i)
        if (!(mine[i] == theirs[i]))
            return false;
    return true;
}

// sameShape sees only what is listed here, so a new field must be added to this list and counted
// in numFields, or a change to it goes unnoticed.
std::array<float, NeedleGeometry::numFields> NeedleGeometry::fields() const noexcept
{
    return {frameX, frameY,     frameWidth, frameHeight, mat00,        mat01,  mat02,
            mat10,  mat11,      mat12,      baseX,       baseY,        pivotX, pivotY,
            length, startAngle, endAngle,   lineWidth,   pivotDiameter};
}

juce::AffineTransform NeedleGeometry::transform() const noexcept
{
    return {mat00, mat01, mat02, mat10, mat11, mat12};
}

juce::Rectangle<float> NeedleGeometry::frame() const noexcept
{
    return {frameX, frameY, frameWidth, frameHeight};
}

juce::Line<float> NeedleGeometry::segmentAt(float fraction) const noexcept
{
    const auto f = juce::jlimit(0.0f, 1.0f, fraction);
    // With angles of 130 and 50 degrees, fraction 0.5 gives 90 degrees, a needle pointing straight
    // up. The sine is subtracted below because y grows downwards.
    const auto theta = juce::degreesToRadians(startAngle + (endAngle - startAngle) * f);
    // Subtracting the frame origin after the matrix turns host view points into the layer's own.
    const auto t = transform().translated(-frameX, -frameY);
    const auto from = juce::Point<float>(baseX, baseY).transformedBy(t);
    const auto to =
        juce::Point<float>(pivotX + length * std::cos(theta), pivotY - length * std::sin(theta))
            .transformedBy(t);
    return {from, to};
}

juce::Rectangle<float> NeedleGeometry::pivotSquare() const noexcept
{
    const auto centre =
        juce::Point<float>(baseX, baseY).transformedBy(transform().translated(-frameX, -frameY));
    return juce::Rectangle<float>(pivotDiameter, pivotDiameter).withCentre(centre);
}
} // namespace velq::vu
