#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/BiquadCoefficients.h"

namespace velq
{

/** The fixed top-end rounding shelf of the saturation stage (13577 Hz, -2.75 dB when on,
    flat when off), designed for the rate the stage runs at. */
BiquadCoefficients<double> vintageShelf(double sampleRate,
                                        bool vintageOn) noexcept VELQ_NONBLOCKING;

/** The same shelf designed in single precision, for the float tone filter. */
BiquadCoefficients<float> vintageShelfSinglePrecision(double sampleRate,
                                                      bool vintageOn) noexcept VELQ_NONBLOCKING;

} // namespace velq
