/*
 * Wraps two doubles as one value and gives plain double the same set of free functions, so a
 * template can be written once for both. Under SSE2 each operation is an intrinsic on the whole
 * register; otherwise, NEON included, values are taken apart with lane, computed one by one and
 * put back with of. Comparisons yield lane masks, which select, anyLane and allLanes consume. For
 * double the mask is a bool.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELQ_DOUBLE2_SSE2 1
#elif defined(__aarch64__) || defined(_M_ARM64)
#include <arm_neon.h>
// With neither macro defined, the #if tests below read the names as 0 and choose the plain struct.
#define VELQ_DOUBLE2_NEON 1
#endif

// The per-sample helpers must inline into the models' loops even where the compiler's
// size heuristics would call them.
#if defined(__GNUC__) || defined(__clang__)
#define VELQ_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VELQ_ALWAYS_INLINE inline
#endif

namespace velq
{

/** Two doubles processed together: the two sides of the saturation stage run through the
    models in one register. SSE2 on x86-64, NEON on 64-bit ARM, plain doubles elsewhere;
    every operation is the IEEE operation of each lane, so a lane gives the same result as
    the scalar code. */
struct Double2
{
#if VELQ_DOUBLE2_SSE2
    using Raw = __m128d;
#elif VELQ_DOUBLE2_NEON
    using Raw = float64x2_t;
#else
    // The array sits in a struct so that it can be returned by value, and it fills the same 16
    // bytes as the registers, which the memcpy calls rely on.
    struct Raw
    {
        double lanes[2];
    };
#endif
    Raw v;

    // A plain declaration leaves both lanes unset, so write them before reading.
    Double2() noexcept = default;
    /** Both lanes set to x: constants mix freely with pairs. */
    Double2(double x) noexcept : Double2(of(x, x)) {}
    // Implicit, so functions returning Double2 can return an intrinsic's result directly.
    Double2(Raw raw) noexcept : v(raw) {}

    static Double2 of(double lane0, double lane1) noexcept
    {
#if VELQ_DOUBLE2_SSE2
        // The intrinsic takes the high half first, hence the swapped arguments: lane0 must land in
        // the low half, which lane(0) reads back.
        return _mm_set_pd(lane1, lane0);
#elif VELQ_DOUBLE2_NEON
        return vcombine_f64(vdup_n_f64(lane0), vdup_n_f64(lane1));
#else
        return Raw{{lane0, lane1}};
#endif
    }

    double lane(int index) const noexcept
    {
        double lanes[2];
        std::memcpy(lanes, &v, sizeof(lanes));
        // The index wraps to 0 or 1, so lane(2) reads lane 0 instead of running past the array.
        return lanes[index & 1];
    }

    // Goes through memory and rebuilds the whole register; the other lane keeps its bits.
    void setLane(int index, double x) noexcept
    {
        double lanes[2];
        std::memcpy(lanes, &v, sizeof(lanes));
        lanes[index & 1] = x;
        *this = of(lanes[0], lanes[1]);
    }

    /** Raw 64-bit patterns of the lanes, for exponent arithmetic without SSE2. */
    void toBits(std::int64_t bits[2]) const noexcept
    {
        std::memcpy(bits, &v, 2 * sizeof(double));
    }
    static Double2 fromBits(const std::int64_t bits[2]) noexcept
    {
        Raw raw;
        std::memcpy(&raw, bits, 2 * sizeof(double));
        return raw;
    }
};

#if VELQ_DOUBLE2_SSE2
inline Double2 operator+(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_add_pd(a.v, b.v));
}
inline Double2 operator-(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_sub_pd(a.v, b.v));
}
inline Double2 operator*(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_mul_pd(a.v, b.v));
}
inline Double2 operator/(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_div_pd(a.v, b.v));
}
inline Double2 sqrt(Double2 a) noexcept
{
    return Double2(_mm_sqrt_pd(a.v));
}
// Yields b when either operand is NaN or the two compare equal, as the scalar form does. Operand
// order therefore matters in clamps: max(NaN, limit) gives limit, while max(limit, NaN) gives NaN.
inline Double2 min(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_min_pd(a.v, b.v));
}
inline Double2 max(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_max_pd(a.v, b.v));
}
inline Double2 signBitOf(Double2 a) noexcept
{
    // -0.0 has only the sign bit set, so the result is +0.0 or -0.0 per lane.
    return Double2(_mm_and_pd(a.v, _mm_set1_pd(-0.0)));
}
inline Double2 abs(Double2 a) noexcept
{
    // andnot inverts its first operand, so the sign bit is cleared and the rest of a passes
    // through, NaN payloads included.
    return Double2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v));
}
inline Double2 orBits(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_or_pd(a.v, b.v));
}
/** Lanes where a < b hold all ones, the others zero. */
inline Double2 lessThan(Double2 a, Double2 b) noexcept
{
    return Double2(_mm_cmplt_pd(a.v, b.v));
}
// The mask must come from lessThan: this form blends bit by bit, so a lane that is neither all
// ones nor all zeros would mix the two values.
inline Double2 select(Double2 mask, Double2 ifTrue, Double2 ifFalse) noexcept
{
    return Double2(_mm_or_pd(_mm_and_pd(mask.v, ifTrue.v), _mm_andnot_pd(mask.v, ifFalse.v)));
}
inline bool anyLane(Double2 mask) noexcept
{
    // Gathers the sign bit of each lane, lane 0 into bit 0 and lane 1 into bit 1; both set gives
    // 3.
    return _mm_movemask_pd(mask.v) != 0;
}
inline bool allLanes(Double2 mask) noexcept
{
    return _mm_movemask_pd(mask.v) == 3;
}
#else
namespace double2detail
{
// Applies f to each lane pair. The two calls are function arguments, so their order is unspecified
// and f must not depend on it.
template <typename F> Double2 map(Double2 a, Double2 b, F f) noexcept
{
    return Double2::of(f(a.lane(0), b.lane(0)), f(a.lane(1), b.lane(1)));
}
// All ones is a NaN pattern, so a mask is to be moved and tested as bits, not compared as a
// number.
inline double fromMask(bool on) noexcept
{
    std::uint64_t bits = on ? ~std::uint64_t(0) : 0;
    double x;
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}
// Tests the bits, because comparing the value with 0.0 would take -0.0 for an unset mask.
inline bool isMask(double x) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits != 0;
}
} // namespace double2detail

inline Double2 operator+(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b, [](double x, double y) { return x + y; });
}
inline Double2 operator-(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b, [](double x, double y) { return x - y; });
}
inline Double2 operator*(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b, [](double x, double y) { return x * y; });
}
inline Double2 operator/(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b, [](double x, double y) { return x / y; });
}
inline Double2 sqrt(Double2 a) noexcept
{
    return Double2::of(std::sqrt(a.lane(0)), std::sqrt(a.lane(1)));
}
inline Double2 min(Double2 a, Double2 b) noexcept
{
    // Written as a comparison rather than std::fmin, which would return the number when one
    // operand is NaN; this returns y, like the SSE2 instruction.
    return double2detail::map(a, b, [](double x, double y) { return x < y ? x : y; });
}
inline Double2 max(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b, [](double x, double y) { return x > y ? x : y; });
}
inline Double2 abs(Double2 a) noexcept
{
    return Double2::of(std::fabs(a.lane(0)), std::fabs(a.lane(1)));
}
inline Double2 signBitOf(Double2 a) noexcept
{
    // Keeps just the sign: -3.5 gives -0.0, ready to be merged by orBits.
    return Double2::of(std::copysign(0.0, a.lane(0)), std::copysign(0.0, a.lane(1)));
}
// Doubles have no bitwise or, so the lanes are combined as integers.
inline Double2 orBits(Double2 a, Double2 b) noexcept
{
    std::int64_t x[2], y[2];
    a.toBits(x);
    b.toBits(y);
    const std::int64_t r[2] = {x[0] | y[0], x[1] | y[1]};
    return Double2::fromBits(r);
}
inline Double2 lessThan(Double2 a, Double2 b) noexcept
{
    return double2detail::map(a, b,
                              [](double x, double y) { return double2detail::fromMask(x < y); });
}
inline Double2 select(Double2 mask, Double2 ifTrue, Double2 ifFalse) noexcept
{
    // Picks whole lanes, so any nonzero bit in a mask lane selects ifTrue.
    return Double2::of(double2detail::isMask(mask.lane(0)) ? ifTrue.lane(0) : ifFalse.lane(0),
                       double2detail::isMask(mask.lane(1)) ? ifTrue.lane(1) : ifFalse.lane(1));
}
inline bool anyLane(Double2 mask) noexcept
{
    return double2detail::isMask(mask.lane(0)) || double2detail::isMask(mask.lane(1));
}
inline bool allLanes(Double2 mask) noexcept
{
    return double2detail::isMask(mask.lane(0)) && double2detail::isMask(mask.lane(1));
}
#endif

inline Double2 operator-(Double2 a) noexcept
{
    return Double2(0.0) - a;
}
inline Double2& operator+=(Double2& a, Double2 b) noexcept
{
    return a = a + b;
}
/** |magnitude| carrying the sign of sign. */
inline Double2 copySign(Double2 magnitude, Double2 sign) noexcept
{
    // Works because abs leaves the sign bit clear: for 3.0 and -2.0 it merges 3.0 with -0.0 into
    // -3.0.
    return orBits(abs(magnitude), signBitOf(sign));
}

// The same operations on a plain double, so that the models' templates run on either.
inline double min(double a, double b) noexcept
{
    // A false comparison returns b, so ties and NaN behave as in the Double2 form.
    return a < b ? a : b;
}
inline double max(double a, double b) noexcept
{
    return a > b ? a : b;
}
inline double abs(double a) noexcept
{
    return std::fabs(a);
}
inline double sqrt(double a) noexcept
{
    return std::sqrt(a);
}
inline double copySign(double magnitude, double sign) noexcept
{
    return std::copysign(magnitude, sign);
}
// Returns bool rather than a double mask, so code shared by both forms should hold the result in
// auto.
inline bool lessThan(double a, double b) noexcept
{
    return a < b;
}
inline double select(bool mask, double ifTrue, double ifFalse) noexcept
{
    return mask ? ifTrue : ifFalse;
}
// With one lane, any and all are the same question.
inline bool anyLane(bool mask) noexcept
{
    return mask;
}
inline bool allLanes(bool mask) noexcept
{
    return mask;
}

} // namespace velq
