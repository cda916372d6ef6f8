#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velq::vu
{
// The needle's right end stop is +3 VU; deflection 1.0 is 0 VU.
inline constexpr float fullScaleDeflection = 1.4125375f; // 10^(3/20)

// The scale sweeps from 137 degrees (left stop) to 43 degrees (right stop), measured
// counter-clockwise from the positive x axis with y pointing up.
inline constexpr float scaleStartDegrees = 137.0f;
inline constexpr float scaleEndDegrees = 43.0f;

// Laid over the meters (and mixed into a native needle) while the plug-in is bypassed.
inline const juce::Colour bypassShade{0x47000000};
inline const juce::Colour bypassWash{0x298A8A8A};

/** Needle deflection (1.0 = 0 VU) as a position on the scale, 0 .. 1. */
float vuDeflectionToScaleFraction(float deflection);

/** Scale position of a VU value in dB (-20 VU -> 0.0708, 0 VU -> 0.708, +3 VU -> 1). */
float scaleFractionOfVu(float vu);

/** Needle angle in degrees for a scale position; positions outside 0 .. 1 stop at the ends. */
float needleAngleDegrees(float fraction);
} // namespace velq::vu
