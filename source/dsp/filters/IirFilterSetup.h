#pragma once

#include "dsp/filters/BiquadCoefficients.h"

#include <array>
#include <juce_dsp/juce_dsp.h>

namespace velq
{

/** Gives a filter second-order identity coefficients and state of that order. Call it off
    the audio thread: a change of filter order reallocates the filter's state. */
template <typename T> void makeSecondOrderIdentity(juce::dsp::IIR::Filter<T>& filter)
{
    *filter.coefficients = std::array<T, 6>{T(1), T(0), T(0), T(1), T(0), T(0)};
    filter.reset();
}

/** Overwrites the coefficients of a second-order filter in place, without allocating. */
template <typename T>
void assignBiquad(juce::dsp::IIR::Filter<T>& filter, const BiquadCoefficients<T>& c) noexcept
{
    *filter.coefficients = std::array<T, 6>{c.b0, c.b1, c.b2, T(1), c.a1, c.a2};
}

} // namespace velq
