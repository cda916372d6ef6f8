#pragma once

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>

namespace velq::lv2
{
/** The longest block an LV2 instance prepares for. A host may ask for far more (Audacity
    offers 1 048 576 samples, which would cost about 200 MB per instance); longer runs are
    split into blocks of at most this length. The description declares it as the plug-in's
    maximum block length, so hosts that read it (Audacity) stay below it. */
inline constexpr int64_t maximumPreparedBlockLength = 8192;

/** An integer option the host offers, whether it stored it in 4 or 8 bytes, as atom:Int or
    atom:Long (Audacity passes its block lengths as 8-byte atom:Int). Empty when the host does
    not offer it, or offers it in another type or size. */
std::optional<int64_t> findIntegerOption(const LV2_Options_Option* options, const LV2_URID_Map& map,
                                         const char* key);

/** The block length an instance prepares for: the host's maximum block length, else its
    nominal one, else the cap; never above the cap and never below 1. */
int64_t preparedBlockLength(const LV2_Options_Option* options, const LV2_URID_Map& map);
} // namespace velq::lv2
