/*
 * Builds the feature list passed on to JUCE in three layers: option data in members, feature
 * structs pointing at it, and a null-terminated array of pointers to those structs. All of it
 * lives in this object, which must therefore outlive any use of the list.
 */
#include "Lv2HostFeatures.h"

#include "Lv2BlockLength.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cstring>

namespace velq::lv2
{
namespace
{
const void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

bool isReplaced(const LV2_Feature& feature)
{
    return std::strcmp(feature.URI, LV2_OPTIONS__options) == 0 ||
           std::strcmp(feature.URI, LV2_BUF_SIZE__boundedBlockLength) == 0;
}
} // namespace

Lv2HostFeatures::Lv2HostFeatures(const LV2_Feature* const* hostFeatures)
    : map(static_cast<const LV2_URID_Map*>(findFeature(hostFeatures, LV2_URID__map)))
{
    if (map == nullptr)
    {
        // The list stays terminated even here, so walking it finds an empty list.
        pointers.push_back(nullptr);
        return;
    }
    const auto* hostOptions =
        static_cast<const LV2_Options_Option*>(findFeature(hostFeatures, LV2_OPTIONS__options));
    preparedLength = preparedBlockLength(hostOptions, *map);
    maximumBlockLength = (int32_t)preparedLength;
    // Only the first element is filled; options[1] keeps its zero initialisation and ends the
    // array.
    options[0] = {LV2_OPTIONS_INSTANCE,
                  0,
                  map->map(map->handle, LV2_BUF_SIZE__maxBlockLength),
                  sizeof(maximumBlockLength),
                  map->map(map->handle, LV2_ATOM__Int),
                  &maximumBlockLength};

    for (auto* const* feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
        if (!isReplaced(**feature))
            features.push_back(**feature);
    features.push_back({LV2_OPTIONS__options, options});
    features.push_back({LV2_BUF_SIZE__boundedBlockLength, nullptr});
    // Pointers are taken only once features is complete, since a later push_back could reallocate
    // it and leave them dangling.
    for (auto& feature : features)
        pointers.push_back(&feature);
    pointers.push_back(nullptr);
}
} // namespace velq::lv2
