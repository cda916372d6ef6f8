#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace velq::test
{
/** True in the -O0 sanitizer builds, where the signal path runs about a hundred times slower. */
constexpr bool sanitizedBuild = VELQ_SANITIZED_BUILD != 0;

/** All the cases in the normal build; in a sanitizer build only the first few, which already
    reach every code path the others take (only sizes and rates differ), so that long renders
    stay within the time limit there. */
template <typename T>
std::vector<T> casesForThisBuild(std::initializer_list<T> all, std::size_t inSanitizedBuild)
{
    std::vector<T> cases(all);
    if (sanitizedBuild && cases.size() > inSanitizedBuild)
        cases.resize(inSanitizedBuild);
    return cases;
}
} // namespace velq::test
