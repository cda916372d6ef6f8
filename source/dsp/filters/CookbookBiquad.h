#pragma once

#include "dsp/filters/BiquadCoefficients.h"

#include <cmath>

namespace velq
{

/** Audio-EQ-cookbook shelves and peak, written in terms of the shelf amplitude A, the
    digital frequency omega and the bandwidth term (2 sqrt(A) alpha for shelves, alpha for
    the peak), because every caller states its filters in those terms. */
template <typename T>
BiquadCoefficients<T> cookbookHighShelf(T amplitude, T omega, T twoSqrtAAlpha) noexcept
{
    const T A = amplitude;
    const T cosW = std::cos(omega);
    const T a0 = (A + 1) - (A - 1) * cosW + twoSqrtAAlpha;
    return {A * ((A + 1) + (A - 1) * cosW + twoSqrtAAlpha) / a0,
            T(-2) * A * ((A - 1) + (A + 1) * cosW) / a0,
            A * ((A + 1) + (A - 1) * cosW - twoSqrtAAlpha) / a0,
            T(2) * ((A - 1) - (A + 1) * cosW) / a0,
            ((A + 1) - (A - 1) * cosW - twoSqrtAAlpha) / a0};
}

template <typename T>
BiquadCoefficients<T> cookbookLowShelf(T amplitude, T omega, T twoSqrtAAlpha) noexcept
{
    const T A = amplitude;
    const T cosW = std::cos(omega);
    const T a0 = (A + 1) + (A - 1) * cosW + twoSqrtAAlpha;
    return {A * ((A + 1) - (A - 1) * cosW + twoSqrtAAlpha) / a0,
            T(2) * A * ((A - 1) - (A + 1) * cosW) / a0,
            A * ((A + 1) - (A - 1) * cosW - twoSqrtAAlpha) / a0,
            T(-2) * ((A - 1) + (A + 1) * cosW) / a0,
            ((A + 1) + (A - 1) * cosW - twoSqrtAAlpha) / a0};
}

template <typename T> BiquadCoefficients<T> cookbookPeak(T amplitude, T omega, T alpha) noexcept
{
    const T A = amplitude;
    const T cosW = std::cos(omega);
    const T a0 = 1 + alpha / A;
    return {(1 + alpha * A) / a0, T(-2) * cosW / a0, (1 - alpha * A) / a0, T(-2) * cosW / a0,
            (1 - alpha / A) / a0};
}

} // namespace velq
