#pragma once

#include "render/RenderJob.h"

namespace velq::cli
{
/** What a rendered file's report says, for people: the files, the format (a lossy one with
    its bitrate mode and setting), the latency, the loudness,
    true peak and loudness range of input and output, the output's sample peak and RMS, the
    meter needles at the end and (with `withSpeed`) the speed against real time. */
juce::String describeResultAsText(const RenderResult& result, bool withSpeed);

/** The same on one line of JSON for scripts; a failed file gives its "error". Figures that
    are not finite (the loudness of silence) are null. */
juce::String describeResultAsJson(const RenderResult& result);
} // namespace velq::cli
