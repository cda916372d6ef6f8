#pragma once

#include <algorithm>

namespace velq
{

/** Highest corner of any filter VELQ designs, as a fraction of the rate the filter runs at.
    Bilinear designs lose their stability margin as a corner nears half the rate and become
    unstable beyond it, which fixed corners reach at low rates (the vintage shelf's 13577 Hz
    at 22.05 kHz without oversampling). */
constexpr double maxCornerPerRate = 0.42;

/** The digital frequency of a fixed corner given as 2 pi f, kept within maxCornerPerRate. */
inline double limitedCornerOmega(double omegaTimesRate, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    return std::min(omegaTimesRate / sampleRate, twoPi * maxCornerPerRate);
}

/** The same in single precision, for filters designed in float. */
inline float limitedCornerOmega(float omegaTimesRate, float sampleRate) noexcept
{
    constexpr float twoPi = 6.2831853f;
    return std::min(omegaTimesRate / sampleRate, twoPi * static_cast<float>(maxCornerPerRate));
}

} // namespace velq
