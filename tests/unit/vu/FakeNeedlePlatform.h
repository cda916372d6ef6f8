/*
 * Stands in for the native layers and the display link, so that needle code can run without a
 * window or a screen. FakeLayers answers with the view, screen and scale a test sets in its
 * fields, records every update and hands out one shared FakeStroke. FakeDisplayLink calls the tick
 * it was given from its own thread and counts the calls it receives in a Log that the test owns.
 * FakeStroke locks because a tick may write it while the test reads; FakeLayers has no lock, so it
 * must be used from one thread at a time.
 */
#pragma once

#include "vu/NeedleClock.h"
#include "vu/NeedlePlatform.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velq::test
{
/** The geometry of a 286-unit meter, placed at a frame origin in the host view. */
inline vu::NeedleGeometry meterGeometry(float frameX = 0.0f, float frameY = 0.0f)
{
    vu::NeedleGeometry g;
    g.frameX = frameX;
    g.frameY = frameY;
    g.frameWidth = g.frameHeight = 286.0f;
    // 143 is half of 286. Base and pivot do not add frameX or frameY, so moving the frame leaves
    // them unchanged.
    g.baseX = g.pivotX = 143.0f;
    g.baseY = 160.0f;
    g.pivotY = 158.0f;
    g.length = 89.0f;
    g.startAngle = 137.0f;
    g.endAngle = 43.0f;
    g.lineWidth = 2.6f;
    g.pivotDiameter = 6.5f;
    return g;
}

/** A needle layer that remembers the last segment the clock set. */
struct FakeStroke : vu::NeedleStroke
{
    void setSegment(float fromX, float fromY, float toX, float toY) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        last = {fromX, fromY, toX, toY};
        ++paths;
    }
    juce::Line<float> segment() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return last;
    }
    int pathCount() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return paths;
    }

private:
    mutable std::mutex mutex;
    juce::Line<float> last;
    int paths = 0;
};

/** Layers that accept any view and record what the needle asks of them. */
struct FakeLayers : vu::NeedlePlatform
{
    int viewToken = 0;
    void* view = &viewToken; // what hostViewOf returns; null for "no window"
    bool layerBacked = true;
    std::optional<vu::ScreenIdentity> screen = vu::ScreenIdentity{7, 120.0};
    double contentsScale = 2.0;

    bool created = false, hidden = true;
    void* attached = nullptr;
    int insertions = 0, removals = 0;
    std::vector<vu::LayerUpdate> updates;
    juce::Rectangle<float> containerFrame;
    std::shared_ptr<FakeStroke> stroke = std::make_shared<FakeStroke>();

    void* hostViewOf(const juce::Component&) const override { return view; }
    bool viewHasLayer(void*) const override { return layerBacked; }
    bool hasLayers() const override { return created; }
    void* attachedView() const override { return attached; }
    bool attachTo(void* v) override
    {
        // Attaching to the same view twice counts one insertion and returns false the second time;
        // another view, or a call after removeLayers(), counts again.
        const auto inserted = !created || attached != v;
        created = true;
        attached = v;
        insertions += inserted ? 1 : 0;
        return inserted;
    }
    vu::LayerPlacement place(void*, juce::Rectangle<float> frame) const override
    {
        // Mirrors y, so a frame at y = 10 is placed at y = -10 and a test can tell the placed
        // frame from the host's.
        return {frame.withY(-frame.getY()), true, contentsScale};
    }
    bool containerFrameEquals(juce::Rectangle<float> frame) const override
    {
        return containerFrame == frame;
    }
    void update(const vu::LayerUpdate& u) override
    {
        updates.push_back(u);
        // Keeps the placed frame, so containerFrameEquals() must be asked with the mirrored y.
        containerFrame = u.placement.frame;
    }
    std::shared_ptr<vu::NeedleStroke> needleStroke() const override { return stroke; }
    bool isHidden() const override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    void removeLayers() override
    {
        // The recorded updates, the container frame and the stroke survive removal, so path counts
        // carry on after a new attach.
        created = false;
        hidden = true;
        attached = nullptr;
        ++removals;
    }
    std::optional<vu::ScreenIdentity> screenOf(void*) const override { return screen; }
};

/** A display link whose own thread ticks every `periodMs` while started (or never, with
    `neverTicks`, for tests that must see the clock stand still). Like the real one, stop()
    only prevents new ticks; one that already began may still be running. */
class FakeDisplayLink : public vu::DisplayLink
{
public:
    struct Log
    {
        std::atomic<int> created{0}, starts{0}, stops{0}, moves{0};
        std::atomic<int> transactions{0}, commits{0};
        std::atomic<std::uint32_t> displayId{0};
        bool failStart = false, failCreate = false;
    };

    FakeDisplayLink(vu::DisplayTick t, Log& l, double refresh, int periodMs)
        : tick(std::move(t)), log(l), refreshHz(refresh), period(periodMs),
          thread([this] { run(); })
    {
    }
    ~FakeDisplayLink() override
    {
        {
            // Set under the lock, so the thread cannot miss it between testing quit and going to
            // sleep.
            const std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        // Waits for a running tick to end, so the link must not be destroyed from inside its own
        // tick.
        thread.join();
    }

    static constexpr int neverTicks = 0;

    static vu::DisplayLinkFactory factory(Log& log, double refreshHz = 60.0, int periodMs = 1)
    {
        // The log is captured by reference and must outlive the factory and its links. The
        // reported refresh rate is independent of the period: by default ticks claim 60 Hz but
        // come about 1 ms apart.
        return [&log, refreshHz, periodMs](std::uint32_t id,
                                           vu::DisplayTick t) -> std::unique_ptr<vu::DisplayLink>
        {
            if (log.failCreate)
                return nullptr;
            ++log.created;
            log.displayId = id;
            return std::make_unique<FakeDisplayLink>(std::move(t), log, refreshHz, periodMs);
        };
    }

    void moveTo(std::uint32_t id) override
    {
        ++log.moves;
        log.displayId = id;
    }
    bool start() override
    {
        if (log.failStart)
            return false;
        ++log.starts;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        wake.notify_all();
        return true;
    }
    void stop() override
    {
        ++log.stops;
        const std::lock_guard<std::mutex> lock(mutex);
        started = false;
    }
    bool isRunning() const override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return started;
    }
    void beginTransaction() override { ++log.transactions; }
    void commitTransaction() override { ++log.commits; }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit)
        {
            if (!started || period == neverTicks)
            {
                // Needs no predicate: the loop tests quit and started again after any wake-up.
                wake.wait(lock);
                continue;
            }
            // Ticks run unlocked, so they can call stop() or isRunning() without deadlock.
            lock.unlock();
            tick(refreshHz, *this);
            lock.lock();
            // Only quit cuts this pause short; a stop() is noticed when it ends, before another
            // tick.
            wake.wait_for(lock, std::chrono::milliseconds(period), [this] { return quit; });
        }
    }

    vu::DisplayTick tick;
    Log& log;
    double refreshHz;
    int period;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool started = false, quit = false;
    // Declared last, so the mutex, condition and flags exist before run() uses them.
    std::thread thread;
};
} // namespace velq::test
