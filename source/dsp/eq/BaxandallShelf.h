#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/BiquadCoefficients.h"

namespace velq
{

enum class ShelfType
{
    low,
    high
};

/** Corner frequency actually used for a table frequency at a given processing rate. */
double baxandallCornerHz(double tableFrequencyHz, double sampleRate) noexcept VELQ_NONBLOCKING;

/** Magnitude of the analogue shelf with amplitude A = sqrt(linear gain) at the squared
    normalised frequency x = (f / fc)^2. */
double baxandallAnalogMagnitude(ShelfType type, double amplitude,
                                double normalisedSquared) noexcept VELQ_NONBLOCKING;

/** Matched design: impulse-invariant poles, numerator solved so that the digital magnitude
    equals the analogue one at 0 Hz, at Nyquist and at min(fs / 6, corner). */
BiquadCoefficients<double> designBaxandallShelf(ShelfType type, double gainDb, double cornerHz,
                                                double sampleRate) noexcept VELQ_NONBLOCKING;

} // namespace velq
