#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::vu
{
inline const juce::Colour needleColour{0xFF1F1A17};

/** The needle colour darkened for the pivot cap (each channel divided by 1.35). */
juce::Colour pivotColourOf(juce::Colour needle);

/** Needle and pivot colours, dimmed like the face while the plug-in is bypassed. */
struct NeedleColours
{
    static NeedleColours forBypass(bool bypassed);

    juce::Colour needle, pivot;
};
} // namespace velq::vu
