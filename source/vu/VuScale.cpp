/*
 * Turns deflections and VU values into scale fractions and those into angles; scaleFractionOfVu
 * does not clamp.
 */
#include "VuScale.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace velq::vu
{
float vuDeflectionToScaleFraction(float deflection)
{
    if (!(deflection > 0.0f)) // also catches NaN
        return 0.0f;
    return juce::jmin(1.0f, deflection / fullScaleDeflection);
}

float scaleFractionOfVu(float vu)
{
    return juce::Decibels::decibelsToGain(vu, -1000.0f) / fullScaleDeflection;
}

float needleAngleDegrees(float fraction)
{
    if (!(fraction > 0.0f))
        return scaleStartDegrees;
    const auto f = juce::jmin(1.0f, fraction);
    // Fraction 0.5 gives 137 - 94 * 0.5 = 90 degrees, straight up.
    return scaleStartDegrees - (scaleStartDegrees - scaleEndDegrees) * f;
}
} // namespace velq::vu
