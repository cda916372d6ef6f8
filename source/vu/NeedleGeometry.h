#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace velq::vu
{
/** Everything the compositing layer needs to place and stroke one meter's needle. The
    display thread reads it from the clock's slot; the meter writes it on every change. */
struct NeedleGeometry
{
    static constexpr int numFields = 19;

    // The meter's bounds in the host view (view points).
    float frameX = 0.0f, frameY = 0.0f, frameWidth = 0.0f, frameHeight = 0.0f;
    // Meter coordinates to host view: x' = mat00 x + mat01 y + mat02, y' = mat10 x + mat11 y +
    // mat12.
    float mat00 = 1.0f, mat01 = 0.0f, mat02 = 0.0f, mat10 = 0.0f, mat11 = 1.0f, mat12 = 0.0f;
    // Dial in meter coordinates.
    float baseX = 0.0f, baseY = 0.0f, pivotX = 0.0f, pivotY = 0.0f, length = 0.0f;
    float startAngle = 0.0f, endAngle = 0.0f; // degrees at fraction 0 and 1
    float lineWidth = 0.0f, pivotDiameter = 0.0f;

    /** Exact equality of all fields, so any change reaches the layer; NaN never matches. */
    bool sameShape(const NeedleGeometry& other) const noexcept;

    std::array<float, numFields> fields() const noexcept;
    juce::AffineTransform transform() const noexcept;
    juce::Rectangle<float> frame() const noexcept;

    /** The needle segment at a scale fraction, in the layer's own coordinates (the host
        view's, less the frame origin). */
    juce::Line<float> segmentAt(float fraction) const noexcept;
    /** The square the pivot disc fills, in the layer's own coordinates. */
    juce::Rectangle<float> pivotSquare() const noexcept;
};
} // namespace velq::vu
