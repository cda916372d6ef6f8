#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

namespace velq::lv2
{
/** The features JUCE's LV2 instantiate is given, made from the host's. JUCE refuses an
    instance unless the host offers bufs:boundedBlockLength and a maximum block length it can
    read (a 4-byte atom:Int); VELQ needs neither from the host, because it splits long runs
    itself. So JUCE gets the host's features with the options replaced by the one option it
    reads, the prepared block length as a 4-byte atom:Int, and bufs:boundedBlockLength, which
    VELQ keeps: JUCE is never run on more than the prepared length. */
class Lv2HostFeatures
{
public:
    explicit Lv2HostFeatures(const LV2_Feature* const* hostFeatures);

    Lv2HostFeatures(const Lv2HostFeatures&) = delete;
    Lv2HostFeatures& operator=(const Lv2HostFeatures&) = delete;

    /** The host's urid:map; nullptr when it offers none (no instance is possible then). */
    const LV2_URID_Map* getMap() const noexcept { return map; }
    /** What the instance prepares for (see preparedBlockLength). */
    int64_t getPreparedBlockLength() const noexcept { return preparedLength; }
    /** The null-terminated feature list for JUCE's instantiate; valid while this lives. */
    const LV2_Feature* const* forJuce() const noexcept { return pointers.data(); }

private:
    const LV2_URID_Map* map = nullptr;
    int64_t preparedLength = 0;
    int32_t maximumBlockLength = 0;
    LV2_Options_Option options[2]{};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> pointers;
};
} // namespace velq::lv2
