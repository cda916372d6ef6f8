#pragma once

#include "render/ProgressLine.h"
#include "render/RenderJob.h"

#include <functional>

namespace velq::cli
{
/** Renders the planned files on up to `jobs` worker threads, each file with a processor of
    its own. A failed file does not stop the others. Results come back on the calling
    thread, in the order the files finish, while it keeps the progress line up to date. */
class BatchRunner
{
public:
    BatchRunner(const RenderSettings& settings, const std::vector<RenderPlan>& plans, int jobs);

    /** Runs every plan and returns when all are done. */
    void run(const std::function<void(const RenderResult&)>& onResult, ProgressLine& progress);

private:
    const RenderSettings& settings;
    const std::vector<RenderPlan>& plans;
    int numWorkers;

    juce::String describeProgress(const std::vector<RenderProgress>& slots, int finished) const;
};
} // namespace velq::cli
