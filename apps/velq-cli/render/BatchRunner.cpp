/*
 * Renders a list of plans on several threads while the calling thread reports. Workers take plan
 * indices from a shared counter and push results into a queue; run empties it, passes each result
 * to onResult and redraws the progress line between arrivals. Workers publish their progress in
 * one slot each, which describeProgress reads. Results are reported in the order they finish, not
 * in plan order.
 */
#include "render/BatchRunner.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velq::cli
{
namespace
{
/** Finished results handed from the workers to the reporting thread. */
class ResultQueue
{
public:
    void push(RenderResult result)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            results.push_back(std::move(result));
        }
        // Notifying after the lock is released lets the woken thread take the mutex at once. One
        // wake-up is enough, as only the reporting thread waits.
        ready.notify_one();
    }

    /** Waits up to the timeout for results and takes all there are. */
    std::deque<RenderResult> takeAll(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate returns at once if results are already there and ignores spurious
        // wake-ups. On a timeout the returned deque is empty.
        ready.wait_for(lock, timeout, [this] { return !results.empty(); });
        return std::exchange(results, {});
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<RenderResult> results;
};

// The line appears soon after a render starts, then is redrawn four times a second.
constexpr std::chrono::milliseconds firstProgressDelay{50};
constexpr std::chrono::milliseconds progressInterval{250};
} // namespace

// The worker count stays between 1 and the number of plans: 8 jobs for 3 plans give 3, and 0 jobs
// give 1.
BatchRunner::BatchRunner(const RenderSettings& renderSettings,
                         const std::vector<RenderPlan>& renderPlans, int jobs)
    : settings(renderSettings), plans(renderPlans),
      numWorkers(juce::jlimit(1, juce::jmax(1, (int)renderPlans.size()), jobs))
{
}

void BatchRunner::run(const std::function<void(const RenderResult&)>& onResult,
                      ProgressLine& progress)
{
    // Slots, counter and queue are captured by reference, so they must live until the workers are
    // joined.
    std::vector<RenderProgress> slots((size_t)numWorkers);
    std::atomic<int> nextPlan{0};
    ResultQueue queue;
    std::vector<std::thread> workers;
    for (int w = 0; w < numWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                // The atomic increment hands each index to just one worker, and a worker stops
                // once the plans run out.
                for (int i = nextPlan++; i < (int)plans.size(); i = nextPlan++)
                    queue.push(renderFile(settings, plans[(size_t)i], i, slots[(size_t)w]));
            });

    auto wait = firstProgressDelay;
    // Only this thread counts finished results, and the loop ends when each plan has delivered
    // one. The short first wait gives way to the longer interval after the first pass.
    for (int finished = 0; finished < (int)plans.size(); wait = progressInterval)
    {
        for (const auto& result : queue.takeAll(wait))
        {
            // The progress line is removed first so that whatever onResult prints does not mix
            // with it.
            progress.clear();
            onResult(result);
            ++finished;
        }
        if (finished < (int)plans.size())
            progress.show(describeProgress(slots, finished));
    }
    progress.clear();
    for (auto& worker : workers)
        worker.join();
}

juce::String BatchRunner::describeProgress(const std::vector<RenderProgress>& slots,
                                           int finished) const
{
    juce::StringArray parts;
    if (plans.size() > 1)
        parts.add("[" + juce::String(finished) + "/" + juce::String((int)plans.size()) + "]");
    const auto now = juce::Time::getMillisecondCounterHiRes();
    for (const auto& slot : slots)
    {
        const auto index = slot.fileIndex.load(std::memory_order_acquire);
        // A negative index marks a slot with no file to show.
        if (index < 0)
            continue;
        parts.add(describeFileProgress(
            plans[(size_t)index].input.shortName(), slot.framesDone.load(), slot.framesTotal.load(),
            slot.sampleRate.load(), (now - slot.startMilliseconds.load()) / 1000.0));
    }
    return parts.joinIntoString("  ");
}
} // namespace velq::cli
