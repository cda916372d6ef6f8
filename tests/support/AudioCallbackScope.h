#pragma once

#include "diagnostics/RealtimeContext.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace velq::test
{
/** An audio callback of a test host: a real-time context for RealtimeSanitizer where the
    program is linked with it, unless VELQ_REALTIME_CHECKS=off. The package tests say so: they
    load the packaged, stripped bundles, whose reports could not name who made a call (the
    same bundles unstripped are checked with the build's own host tests). */
class AudioCallbackScope
{
public:
    AudioCallbackScope()
    {
        if (wanted())
            context.emplace();
    }

private:
    static bool wanted()
    {
        static const bool checks = []
        {
            const char* setting = std::getenv("VELQ_REALTIME_CHECKS");
            return setting == nullptr || std::strcmp(setting, "off") != 0;
        }();
        return checks;
    }

    std::optional<ScopedRealtimeContext> context;
};
} // namespace velq::test
