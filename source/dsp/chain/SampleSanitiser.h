#pragma once

#include "dsp/Nonblocking.h"

namespace velq
{

/** Largest sample magnitude the signal path takes in: 160 dB above full scale, far beyond
    any real signal, yet small enough that no gain stage after it can overflow. */
constexpr float maxInputMagnitude = 1.0e8f;

/** Replaces samples that are not finite by 0 and limits the rest to +-maxInputMagnitude,
    so that no input can drive a filter state to infinity or NaN. */
void sanitiseSamples(float* samples, int numSamples) noexcept VELQ_NONBLOCKING;

} // namespace velq
