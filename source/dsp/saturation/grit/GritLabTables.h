#pragma once

#include <cstdint>
#include <cstring>

namespace velq::gritlab
{

/** The seven branch tables of the lab model, 8193 entries each, stored one after the
    other. Entry k belongs to the magnitude 32 (k / 8192)^2: dense near zero, where quiet
    signals need the resolution. The data comes from GritLabTables.bin beside this file
    (see tools/gritlab), embedded by the build as the bit patterns of the floats. */
constexpr int tableCount = 7;
constexpr int tableIntervals = 8192;
constexpr int tableLength = tableIntervals + 1;
constexpr double tableRange = 32.0;

extern const std::uint32_t tableBits[tableCount * tableLength];

/** Entry k of table n. */
inline float tables(int n, int k) noexcept
{
    float value;
    std::memcpy(&value, &tableBits[n * tableLength + k], sizeof(value));
    return value;
}

/** The magnitude that entry k belongs to. */
inline double tableMagnitude(int k) noexcept
{
    const double position = static_cast<double>(k) / tableIntervals;
    return tableRange * position * position;
}

} // namespace velq::gritlab
