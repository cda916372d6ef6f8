#pragma once

namespace velq
{

/** A second-order section normalised so that a0 = 1; the default is the identity. */
template <typename T> struct BiquadCoefficients
{
    T b0 = T(1);
    T b1 = T(0);
    T b2 = T(0);
    T a1 = T(0);
    T a2 = T(0);
};

template <typename To, typename From>
BiquadCoefficients<To> convertCoefficients(const BiquadCoefficients<From>& c) noexcept
{
    return {static_cast<To>(c.b0), static_cast<To>(c.b1), static_cast<To>(c.b2),
            static_cast<To>(c.a1), static_cast<To>(c.a2)};
}

} // namespace velq
