#pragma once

#include "dsp/simd/Double2.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velq
{

/** exp, log and tanh for the saturation models' per-sample path, on a double or a Double2.

    exp: x = n ln2 + r with |r| <= ln2 / 2, e^r by its Taylor polynomial of degree 10. The
    remainder is at most e^0.35 0.3466^11 / 11! < 3.2e-13 of the result; with the rounding
    of the eleven steps the relative error stays below 4e-13.
    log: x = 2^e m with m in [sqrt(1/2), sqrt(2)), log m = 2 atanh(s), s = (m - 1) / (m + 1),
    |s| <= 0.1716, by its series up to s^17 / 17. The remainder is below
    2 s^19 / 19 / (1 - s^2) < 3.2e-16, so the absolute error stays below 1e-15.
    Both are far below the 6e-8 relative step of the float samples the plug-in outputs; the
    models' tests compare them with the standard library on dense grids. Arguments outside
    the range of normal doubles are clamped (exp saturates near 1e-308 and 1e308, log of 0
    or below reads log of the smallest normal double), so neither produces Inf or NaN from
    a finite argument. */
namespace fastmath
{
// The double and Double2 forms of the lane operations, beside the Twin forms below.
using velq::abs;
using velq::allLanes;
using velq::copySign;
using velq::lessThan;
using velq::max;
using velq::min;
using velq::select;

constexpr double log2e = 1.4426950408889634;
// ln 2 split so that n * ln2High is exact for |n| < 2^20.
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double roundingMagic = 6755399441055744.0; // 1.5 * 2^52
constexpr double expLowest = -708.0;
constexpr double expHighest = 709.0;
constexpr double smallestNormal = 2.2250738585072014e-308;
constexpr double sqrtHalf = 0.70710678118654752440;
constexpr double twoTo52 = 4503599627370496.0;

/** 2^n for t = roundingMagic + n. */
inline double powerOfTwo(double t) noexcept
{
    std::int64_t bits, magic;
    std::memcpy(&bits, &t, sizeof(bits));
    std::memcpy(&magic, &roundingMagic, sizeof(magic));
    const std::int64_t scaled = (bits - magic + 1023) << 52;
    double r;
    std::memcpy(&r, &scaled, sizeof(r));
    return r;
}

/** x = 2^e m with m in [1, 2); e returned as a double. */
inline double splitExponent(double x, double& exponent) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    exponent = static_cast<double>(static_cast<int>(bits >> 52) - 1023);
    const std::uint64_t mantissaBits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy(&m, &mantissaBits, sizeof(m));
    return m;
}

#if VELQ_DOUBLE2_SSE2
VELQ_ALWAYS_INLINE Double2 powerOfTwo(Double2 t) noexcept
{
    const __m128i n =
        _mm_sub_epi64(_mm_castpd_si128(t.v), _mm_castpd_si128(_mm_set1_pd(roundingMagic)));
    return _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(n, _mm_set1_epi64x(1023)), 52));
}

VELQ_ALWAYS_INLINE Double2 splitExponent(Double2 x, Double2& exponent) noexcept
{
    const __m128i bits = _mm_castpd_si128(x.v);
    // The biased exponent (x > 0, so the sign bit is clear) as the low bits of 2^52 + E.
    const __m128i biased =
        _mm_or_si128(_mm_srli_epi64(bits, 52), _mm_castpd_si128(_mm_set1_pd(twoTo52)));
    exponent = Double2(_mm_castsi128_pd(biased)) - Double2(twoTo52 + 1023.0);
    const __m128i mantissa =
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi64x(0x000fffffffffffffLL)),
                     _mm_set1_epi64x(0x3ff0000000000000LL));
    return _mm_castsi128_pd(mantissa);
}
#else
VELQ_ALWAYS_INLINE Double2 powerOfTwo(Double2 t) noexcept
{
    return Double2::of(powerOfTwo(t.lane(0)), powerOfTwo(t.lane(1)));
}

VELQ_ALWAYS_INLINE Double2 splitExponent(Double2 x, Double2& exponent) noexcept
{
    double e0, e1;
    const double m0 = splitExponent(x.lane(0), e0);
    const double m1 = splitExponent(x.lane(1), e1);
    exponent = Double2::of(e0, e1);
    return Double2::of(m0, m1);
}
#endif

/** Two values side by side (Twin<Double2> holds four doubles, Twin<Twin<Double2>> eight):
    run through exp and log, the halves' dependency chains interleave instruction by
    instruction, which keeps the core busy where one chain alone would wait on the latency
    of each step. */
template <typename V> struct Twin
{
    V a, b;

    Twin() noexcept = default;
    Twin(double x) noexcept : a(x), b(x) {}
    Twin(V first, V second) noexcept : a(first), b(second) {}
};

#define VELQ_TWIN_BINARY(name, expression)                                                         \
    template <typename V> VELQ_ALWAYS_INLINE Twin<V> name(Twin<V> x, Twin<V> y) noexcept           \
    {                                                                                              \
        const auto f = [](V p, V q) { return expression; };                                        \
        return {f(x.a, y.a), f(x.b, y.b)};                                                         \
    }
VELQ_TWIN_BINARY(operator+, p + q)
VELQ_TWIN_BINARY(operator-, p - q)
VELQ_TWIN_BINARY(operator*, p* q)
VELQ_TWIN_BINARY(operator/, p / q)
VELQ_TWIN_BINARY(min, min(p, q))
VELQ_TWIN_BINARY(max, max(p, q))
VELQ_TWIN_BINARY(lessThan, lessThan(p, q))
VELQ_TWIN_BINARY(copySign, copySign(p, q))
#undef VELQ_TWIN_BINARY

template <typename V> VELQ_ALWAYS_INLINE bool allLanes(const Twin<V>& mask) noexcept
{
    return allLanes(mask.a) && allLanes(mask.b);
}
template <typename V> VELQ_ALWAYS_INLINE Twin<V> abs(Twin<V> x) noexcept
{
    return {abs(x.a), abs(x.b)};
}
template <typename V>
VELQ_ALWAYS_INLINE Twin<V> select(Twin<V> mask, Twin<V> ifTrue, Twin<V> ifFalse) noexcept
{
    return {select(mask.a, ifTrue.a, ifFalse.a), select(mask.b, ifTrue.b, ifFalse.b)};
}
template <typename V> VELQ_ALWAYS_INLINE Twin<V> powerOfTwo(Twin<V> t) noexcept
{
    return {powerOfTwo(t.a), powerOfTwo(t.b)};
}
template <typename V>
VELQ_ALWAYS_INLINE Twin<V> splitExponent(Twin<V> x, Twin<V>& exponent) noexcept
{
    return {splitExponent(x.a, exponent.a), splitExponent(x.b, exponent.b)};
}

/** Horner's rule, coefficients from the highest power down. */
template <typename V, std::size_t count>
VELQ_ALWAYS_INLINE V polynomial(V x, const double (&coefficients)[count]) noexcept
{
    V p = coefficients[0];
    for (std::size_t k = 1; k < count; ++k)
        p = p * x + V(coefficients[k]);
    return p;
}

template <typename V> VELQ_ALWAYS_INLINE V exp(V x) noexcept
{
    x = min(max(x, V(expLowest)), V(expHighest));
    const V t = x * V(log2e) + V(roundingMagic);
    const V n = t - V(roundingMagic);
    const V r = (x - n * V(ln2High)) - n * V(ln2Low);
    // Taylor coefficients 1/k!, highest first.
    constexpr double coefficients[] = {
        1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
        1.0 / 24.0,      1.0 / 6.0,      0.5,           1.0,          1.0};
    const V p = polynomial(r, coefficients);
    return p * powerOfTwo(t);
}

/** Natural logarithm; a sign mask (lessThan) decides the half-octave fold per lane. */
template <typename V> VELQ_ALWAYS_INLINE V log(V x) noexcept
{
    V e;
    V m = splitExponent(max(x, V(smallestNormal)), e);
    const auto above = lessThan(V(2.0 * sqrtHalf), m);
    m = select(above, m * V(0.5), m);
    e = select(above, e + V(1.0), e);
    const V s = (m - V(1.0)) / (m + V(1.0));
    const V z = s * s;
    // 1/(2k + 1) for the series of atanh in z = s^2, highest first.
    constexpr double coefficients[] = {1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0,
                                       1.0 / 7.0,  1.0 / 5.0,  1.0 / 3.0,  1.0};
    const V p = polynomial(z, coefficients);
    return e * V(ln2High) + (e * V(ln2Low) + V(2.0) * s * p);
}

/** 1 / sqrt(x) for x >= 1: the single-precision estimate refined by two Newton steps in
    double precision. The estimate's relative error of at most 1.5 * 2^-12 becomes 2e-7
    after one step and below 1e-13 after the second. */
#if VELQ_DOUBLE2_SSE2
VELQ_ALWAYS_INLINE Double2 inverseSqrtEstimate(Double2 x) noexcept
{
    return _mm_cvtps_pd(_mm_rsqrt_ps(_mm_cvtpd_ps(x.v)));
}
#else
inline Double2 inverseSqrtEstimate(Double2 x) noexcept
{
    return Double2::of(1.0 / std::sqrt(x.lane(0)), 1.0 / std::sqrt(x.lane(1)));
}
#endif

VELQ_ALWAYS_INLINE Double2 inverseSqrt(Double2 x) noexcept
{
    Double2 y = inverseSqrtEstimate(x);
    const Double2 half = Double2(0.5) * x;
    y = y * (Double2(1.5) - half * y * y);
    return y * (Double2(1.5) - half * y * y);
}

/** tanh through exp of the negative magnitude: absolute error below half that of exp. */
template <typename V> VELQ_ALWAYS_INLINE V tanh(V x) noexcept
{
    const V e = fastmath::exp(V(-2.0) * abs(x));
    return copySign((V(1.0) - e) / (V(1.0) + e), x);
}
} // namespace fastmath

/** The standard library's functions, for the double-precision reference path. */
struct ExactMath
{
    static double exp(double x) noexcept { return std::exp(x); }
    static double log(double x) noexcept { return std::log(x); }
    static double log1p(double x) noexcept { return std::log1p(x); }
    static double tanh(double x) noexcept { return std::tanh(x); }
};

/** The approximations above, for the real-time path. */
struct FastMath
{
    template <typename V> static V exp(V x) noexcept { return fastmath::exp(x); }
    template <typename V> static V log(V x) noexcept { return fastmath::log(x); }
    template <typename V> static V log1p(V x) noexcept { return fastmath::log(V(1.0) + x); }
    template <typename V> static V tanh(V x) noexcept { return fastmath::tanh(x); }
};

} // namespace velq
