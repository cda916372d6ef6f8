#pragma once

#include "dsp/filters/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>

namespace velq
{

/** Biquad in transposed direct form II, the arithmetic of juce::dsp::IIR::Filter, with its
    order fixed at compile time so the per-sample path inlines: the saturation stage runs up
    to eight of these per sample at the oversampled rate. */
template <typename T> class TdfBiquad
{
public:
    void setCoefficients(const BiquadCoefficients<T>& c) noexcept { coefficients = c; }
    const BiquadCoefficients<T>& getCoefficients() const noexcept { return coefficients; }

    T process(T x) noexcept
    {
        const T y = coefficients.b0 * x + s1;
        s1 = coefficients.b1 * x - coefficients.a1 * y + s2;
        s2 = coefficients.b2 * x - coefficients.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = T(0); }

    T state1() const noexcept { return s1; }
    /** The larger magnitude of the two states (one side's filter). */
    T largestState() const noexcept { return std::max(std::abs(s1), std::abs(s2)); }
    T state2() const noexcept { return s2; }
    void setState(T first, T second) noexcept
    {
        s1 = first;
        s2 = second;
    }

private:
    BiquadCoefficients<T> coefficients;
    T s1 = T(0);
    T s2 = T(0);
};

} // namespace velq
