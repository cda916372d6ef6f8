#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::vu
{
/** Where the dial, the pivot and the needle of a meter of a given size lie (pixels). */
struct VuDialGeometry
{
    static VuDialGeometry forSize(int width, int height);

    int width = 0, height = 0;
    float innerWidth = 0.0f, innerHeight = 0.0f; // size without the 1-pixel margin
    juce::Rectangle<float> dial;
    juce::Point<float> pivot;
    juce::Point<float> base; // where the visible needle starts and the cap sits
    float scaleRadius = 0.0f;
    float needleLength = 0.0f;

    /** Point at a radius from the pivot in the direction of a scale position. */
    juce::Point<float> pointAt(float fraction, float radius) const;
    juce::Point<float> needleTip(float fraction) const { return pointAt(fraction, needleLength); }

    /** Pixels a needle at this position may touch, grown by a margin and clamped to the meter. */
    juce::Rectangle<int> needleBox(float fraction) const;
};
} // namespace velq::vu
