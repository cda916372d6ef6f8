#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace velq::test
{
/** A host's URID map and unmap: each URI gets the next number the first time it is asked
    for, as hosts hand them out. */
struct UridMap
{
    std::vector<std::string> uris;

    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*>(handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return (LV2_URID)(i + 1);
        self.uris.emplace_back(uri);
        return (LV2_URID)self.uris.size();
    }
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& self = *static_cast<UridMap*>(handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
    LV2_URID operator()(const char* uri) { return map(this, uri); }
};
} // namespace velq::test
