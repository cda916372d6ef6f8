#pragma once

#include "dsp/filters/TdfBiquad.h"
#include "dsp/simd/Double2.h"
#include "dsp/simd/FastMath.h"

#include <array>
#include <limits>
#include <type_traits>

namespace velq
{

/** The models run on a double (one side, the double-precision reference with the standard
    library's functions) or on a Double2 (both sides in two lanes, with FastMath). These
    helpers move the models' values between the two forms. */
template <typename V>
using MathFor = std::conditional_t<std::is_same_v<V, double>, ExactMath, FastMath>;

template <typename V> constexpr int laneCount = std::is_same_v<V, double> ? 1 : 2;

inline double laneOf(double x, int) noexcept
{
    return x;
}
inline double laneOf(Double2 x, int lane) noexcept
{
    return x.lane(lane);
}

/** A value built lane by lane from f(lane). */
template <typename V, typename F> V fromLanes(F&& f) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return f(0);
    else
        return Double2::of(f(0), f(1));
}

/** Lanes holding a finite number: NaN compares false, infinity is not below the largest
    double. */
template <typename V> auto finiteLanes(V x) noexcept
{
    return lessThan(abs(x), V(std::numeric_limits<double>::max()));
}

/** The lanes of a pair taken from two single-side values (filters: their states). */
inline void zipInto(Double2& to, double lane0, double lane1) noexcept
{
    to = Double2::of(lane0, lane1);
}
inline void zipInto(TdfBiquad<Double2>& to, const TdfBiquad<double>& lane0,
                    const TdfBiquad<double>& lane1) noexcept
{
    to.setState(Double2::of(lane0.state1(), lane1.state1()),
                Double2::of(lane0.state2(), lane1.state2()));
}

inline BiquadCoefficients<Double2> zipCoefficients(const BiquadCoefficients<double>& lane0,
                                                   const BiquadCoefficients<double>& lane1) noexcept
{
    return {Double2::of(lane0.b0, lane1.b0), Double2::of(lane0.b1, lane1.b1),
            Double2::of(lane0.b2, lane1.b2), Double2::of(lane0.a1, lane1.a1),
            Double2::of(lane0.a2, lane1.a2)};
}

/** One lane of a pair back into a single-side value (filters: their states). */
inline void unzipInto(double& to, Double2 from, int lane) noexcept
{
    to = from.lane(lane);
}
inline void unzipInto(TdfBiquad<double>& to, const TdfBiquad<Double2>& from, int lane) noexcept
{
    to.setState(from.state1().lane(lane), from.state2().lane(lane));
}

/** Builds a pair from two single-side values: filters with coefficients and state. */
struct ZipLanes
{
    void operator()(Double2& to, double lane0, double lane1) const noexcept
    {
        zipInto(to, lane0, lane1);
    }
    void operator()(TdfBiquad<Double2>& to, const TdfBiquad<double>& lane0,
                    const TdfBiquad<double>& lane1) const noexcept
    {
        to.setCoefficients(zipCoefficients(lane0.getCoefficients(), lane1.getCoefficients()));
        zipInto(to, lane0, lane1);
    }
};

/** Hands one lane of a pair back to its side: values and filter states. */
struct UnzipLane
{
    int lane;

    void operator()(const Double2& from, double& to) const noexcept { unzipInto(to, from, lane); }
    void operator()(const TdfBiquad<Double2>& from, TdfBiquad<double>& to) const noexcept
    {
        unzipInto(to, from, lane);
    }
};

/** Lanes selected by mask keep the values they had in before (filters: their states). */
inline void keepLanes(Double2& now, Double2 before, Double2 mask) noexcept
{
    now = select(mask, before, now);
}
inline void keepLanes(TdfBiquad<Double2>& now, const TdfBiquad<Double2>& before,
                      Double2 mask) noexcept
{
    now.setState(select(mask, before.state1(), now.state1()),
                 select(mask, before.state2(), now.state2()));
}

/** Which sides of the pair a block writes back: the others are left as they were. */
using LaneSelection = std::array<bool, 2>;

} // namespace velq
