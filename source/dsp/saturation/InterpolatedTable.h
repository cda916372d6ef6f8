#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace velq
{

/** Reads a table of measured values with linear interpolation. Entry i belongs to the
    value i / entriesPerUnit; values outside the table clamp to its ends and a value that
    is not finite reads 0. */
template <std::size_t size>
double interpolateTable(const std::array<double, size>& table, double value,
                        double entriesPerUnit) noexcept
{
    static_assert(size >= 2);
    if (!std::isfinite(value))
        return 0.0;
    constexpr auto lastIndex = static_cast<double>(size - 1);
    const double position = std::clamp(value * entriesPerUnit, 0.0, lastIndex);
    const auto index = std::min(static_cast<std::size_t>(position), size - 2);
    return table[index] +
           (table[index + 1] - table[index]) * (position - static_cast<double>(index));
}

} // namespace velq
