#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::vu
{

// A component that may lie over a VU meter's needle and paints one rounded rectangle
// fully opaque. The native needle layer cuts exactly that shape out of its mask, so the
// needle can keep running behind the component instead of falling back to painting.
class OpaqueCover
{
public:
    struct Shape
    {
        juce::Rectangle<float> bounds; // in the implementing component's own coordinates
        float cornerSize = 0.0f;
    };

    virtual ~OpaqueCover() = default;

    // The promise: this rounded rectangle (all corners rounded by cornerSize) is painted
    // fully opaque, and nothing is claimed outside it.
    virtual Shape opaqueShape() const = 0;
};

} // namespace velq::vu
