/*
 * Works out the block length to prepare for from the options a host passes. Keys and types in that
 * array are URIDs, so a lookup maps its URIs through the host before scanning; the maximum length
 * is tried first, then the nominal one, and the result is capped.
 */
#include "Lv2BlockLength.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cstring>

namespace velq::lv2
{
namespace
{
template <typename Integer> int64_t readUnaligned(const void* value)
{
    // Copied bytewise because the untyped pointer guarantees no alignment for Integer.
    Integer result;
    std::memcpy(&result, value, sizeof(result));
    return (int64_t)result;
}

/** A usable block length: positive; anything else counts as not given. */
std::optional<int64_t> positive(std::optional<int64_t> length)
{
    return length.has_value() && *length > 0 ? length : std::nullopt;
}
} // namespace

std::optional<int64_t> findIntegerOption(const LV2_Options_Option* options, const LV2_URID_Map& map,
                                         const char* key)
{
    if (options == nullptr)
        return {};
    const auto keyUrid = map.map(map.handle, key);
    const auto intType = map.map(map.handle, LV2_ATOM__Int);
    const auto longType = map.map(map.handle, LV2_ATOM__Long);
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != keyUrid || option->value == nullptr)
            continue;
        // The first entry with this key and a value settles the answer; later duplicates are not
        // consulted.
        if (option->type != intType && option->type != longType)
            return {};
        if (option->size == sizeof(int32_t))
            return readUnaligned<int32_t>(option->value);
        if (option->size == sizeof(int64_t))
            return readUnaligned<int64_t>(option->value);
        return {};
    }
    return {};
}

int64_t preparedBlockLength(const LV2_Options_Option* options, const LV2_URID_Map& map)
{
    auto length = positive(findIntegerOption(options, map, LV2_BUF_SIZE__maxBlockLength));
    if (!length)
        length = positive(findIntegerOption(options, map, LV2_BUF_SIZE__nominalBlockLength));
    // A maximum of 512 gives 512 and 1048576 gives 8192; 0 falls through to the nominal length.
    return std::min(length.value_or(maximumPreparedBlockLength), maximumPreparedBlockLength);
}
} // namespace velq::lv2
