/*
 * Moves the needles of several meters from one display link. Owners fill slots under a mutex; a
 * link tick tries that mutex, asks the level of each active slot for a fraction and moves the
 * needles whose value changed, all in one transaction. A running flag and a count of ticks in
 * flight let the link be stopped completely before anything it uses is destroyed. bindDisplay
 * creates the link, writeSlot activates a slot, and updateRunning then starts the link, or stops
 * it when no slot is active.
 */
#include "NeedleClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace velq::vu
{
namespace
{
// A needle that rests longer than this starts a new run of frames: its first frame after
// the pause is not counted as a gap.
constexpr double pauseResetsGapMs = 250.0;

double steadyMs()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return (double)ns.count() / 1.0e6;
}

double threadCpuMs()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return (double)t.tv_sec * 1.0e3 + (double)t.tv_nsec / 1.0e6;
#endif
    return 0.0;
}
} // namespace

//==============================================================================
struct NeedleClock::Shared
{
    struct Slot
    {
        const void* owner = nullptr;
        bool active = false;
        std::shared_ptr<NeedleStroke> needle;
        NeedleGeometry geometry;
        juce::uint32 needleColour = 0, pivotColour = 0;
        juce::Path coverPath;
        std::function<float()> level;
        float lastFraction = 0.0f;

        void setPath(float fraction)
        {
            lastFraction = fraction;
            if (needle == nullptr)
                return;
            const auto segment = geometry.segmentAt(fraction);
            needle->setSegment(segment.getStartX(), segment.getStartY(), segment.getEndX(),
                               segment.getEndY());
        }
    };

    std::mutex mutex;
    std::array<Slot, numSlots> slots;
    std::atomic<bool> running{false};
    std::atomic<std::int32_t> inFlight{0};
    std::atomic<bool> resetGap{true};
    FrameLogNeedle counters;
    double lastCommitMs = 0.0; // display thread only

    Slot* slotAt(int index)
    {
        return index >= 0 && index < numSlots ? &slots[(size_t)index] : nullptr;
    }

    /** One display refresh, on the link's thread. */
    void tick(double refreshHz, DisplayLink& link)
    {
        // Counted before the flag is read: whoever clears running and then sees a count of zero
        // knows that any later tick will do nothing. In the other order a tick could pass the
        // check without being seen.
        inFlight.fetch_add(1);
        if (running.load())
            moveNeedles(refreshHz, link);
        inFlight.fetch_sub(1);
    }

    void moveNeedles(double refreshHz, DisplayLink& link)
    {
        const auto cpuStart = threadCpuMs();
        if (refreshHz > 0.0)
            counters.refreshHz.store(refreshHz, std::memory_order_relaxed);

        bool moved = false;
        // Never wait for the message thread: a busy lock costs this tick only, and the next
        // one catches up because it compares against the last fraction set.
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (lock.owns_lock())
        {
            for (auto& slot : slots)
            {
                if (!slot.active || slot.needle == nullptr || !slot.level)
                    continue;
                // Runs on the display thread with the mutex held, so a level must be quick and
                // must not call the clock's slot methods, which would lock the same mutex again.
                const auto f = slot.level();
                if (f == slot.lastFraction)
                    continue;
                // The transaction opens at the first changed needle, so a tick in which nothing
                // moves has nothing to commit.
                if (!std::exchange(moved, true))
                    link.beginTransaction();
                slot.setPath(f);
            }
            lock.unlock();
        }
        if (moved)
            countPresent(link, cpuStart);
        else if (lastCommitMs > 0.0 && steadyMs() - lastCommitMs > pauseResetsGapMs)
            resetGap.store(true);
    }

    void countPresent(DisplayLink& link, double cpuStart)
    {
        link.commitTransaction();
        const auto now = steadyMs();
        double gap = 0.0;
        // Commits at 1000 and 1016 ms give a gap of 16. If an idle tick at 1300 then finds that
        // 284 ms have passed, it sets resetGap, and a commit at 1400 counts 0. A stall with no
        // idle tick in between counts in full.
        if (resetGap.exchange(false))
            lastCommitMs = 0.0;
        else if (lastCommitMs > 0.0)
            gap = now - lastCommitMs;
        lastCommitMs = now;
        const auto spent = threadCpuMs() - cpuStart;
        counters.callbackMs.store(counters.callbackMs.load(std::memory_order_relaxed) + spent,
                                  std::memory_order_relaxed);
        counters.presents.fetch_add(1, std::memory_order_relaxed);
        counters.raiseGapMax(gap);
    }
};

//==============================================================================
NeedleClock::NeedleClock(DisplayLinkFactory factory)
    : shared(std::make_unique<Shared>()), makeLink(std::move(factory))
{
}

NeedleClock::~NeedleClock()
{
    if (link != nullptr)
        stopLinkAndWait();
    // The tick callback holds a bare pointer to the shared state, so the link must go first.
    link.reset();
}

void NeedleClock::stop()
{
    // Set first, because updateRunning and bindDisplay check it before they start the link; slots
    // that are still active cannot bring it back.
    stopping = true;
    if (link != nullptr)
        stopLinkAndWait();
}

bool NeedleClock::isRunning() const noexcept
{
    return shared->running.load();
}

void NeedleClock::startLink()
{
    shared->resetGap.store(true);
    // Set before the start, as the first tick may come at once and would otherwise be skipped;
    // taken back when the link fails to start.
    shared->running.store(true);
    if (!link->start())
        shared->running.store(false);
}

// Must not be called from within a tick, for instance by a level: it would wait forever for that
// tick's own count to drop.
void NeedleClock::stopLinkAndWait()
{
    // Order matters: a tick that is already past the running check finishes its work, and
    // only then may slots, layers and the shared state go.
    shared->running.store(false);
    if (link->isRunning())
        link->stop();
    while (shared->inFlight.load() != 0)
        std::this_thread::yield();
}

bool NeedleClock::writeSlot(const void* owner, int& slotIndex, WriteMode mode, SlotContent content)
{
    std::function<float()> replaced; // destroyed after the lock is released
    std::shared_ptr<NeedleStroke> replacedNeedle;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        // An index out of range, such as -1, asks for the first free slot. A valid one is taken as
        // the caller's own without comparing owners, so a caller must forget its index once it has
        // released the slot.
        if (shared->slotAt(slotIndex) == nullptr)
        {
            slotIndex = -1;
            for (int i = 0; i < numSlots && slotIndex < 0; ++i)
                if (shared->slots[(size_t)i].owner == nullptr)
                    slotIndex = i;
            if (slotIndex < 0)
                return false;
            shared->slots[(size_t)slotIndex] = Shared::Slot{};
            shared->slots[(size_t)slotIndex].owner = owner;
        }
        auto& slot = shared->slots[(size_t)slotIndex];
        // An inactive slot may be empty or hold an old position, so it gets everything, whatever
        // mode was asked for.
        if (!slot.active)
            mode = WriteMode::whole;
        if (mode != WriteMode::activateOnly)
        {
            slot.geometry = content.geometry;
            slot.needleColour = content.needleColour;
            slot.pivotColour = content.pivotColour;
            slot.coverPath = std::move(content.coverPath);
        }
        if (mode == WriteMode::whole)
        {
            replacedNeedle = std::exchange(slot.needle, std::move(content.needle));
            replaced = std::exchange(slot.level, std::move(content.level));
            // This also sets lastFraction, so ticks leave the needle here until its level gives a
            // different value.
            slot.setPath(content.startFraction);
        }
        slot.active = true;
    }
    return true;
}

void NeedleClock::deactivateSlot(int slotIndex)
{
    // Ticks hold this mutex while they use a slot, so after this returns none calls the level
    // until the slot is active again.
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (auto* slot = shared->slotAt(slotIndex))
        slot->active = false;
}

void NeedleClock::releaseSlot(int slotIndex)
{
    // Declared outside the locked block so that whatever the level captured is destroyed after the
    // lock is released.
    std::function<float()> level;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (auto* slot = shared->slotAt(slotIndex))
        {
            level = std::move(slot->level);
            *slot = Shared::Slot{};
        }
    }
}

bool NeedleClock::isSlotActive(int slotIndex) const
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    const auto* slot = shared->slotAt(slotIndex);
    return slot != nullptr && slot->active;
}

float NeedleClock::lastFraction(int slotIndex) const
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    const auto* slot = shared->slotAt(slotIndex);
    return slot != nullptr ? slot->lastFraction : 0.0f;
}

void NeedleClock::updateRunning()
{
    bool anyActive = false;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        for (const auto& slot : shared->slots)
            anyActive = anyActive || slot.active;
    }
    if (link == nullptr)
        return;
    if (anyActive && !stopping && !shared->running.load())
        startLink();
    else if (!anyActive)
        stopLinkAndWait();
}

void NeedleClock::bindDisplay(std::uint32_t newDisplayId, double newMaxFps)
{
    shared->counters.screenMaxFps.store(newMaxFps, std::memory_order_relaxed);
    if (link != nullptr && newDisplayId == displayId && newMaxFps == maxFps)
        return;

    // A link created below is not started here, as this is false without a link; the owner's next
    // updateRunning does that.
    const auto wasRunning = shared->running.load();
    if (link != nullptr)
    {
        stopLinkAndWait();
        link->moveTo(newDisplayId);
    }
    else if (makeLink)
    {
        auto* state = shared.get();
        link = makeLink(newDisplayId,
                        [state](double refreshHz, DisplayLink& l) { state->tick(refreshHz, l); });
    }
    if (link == nullptr)
        return;
    displayId = newDisplayId;
    maxFps = newMaxFps;
    if (wasRunning && !stopping && !shared->running.load())
        startLink();
}

FrameLogNeedle& NeedleClock::counters() noexcept
{
    return shared->counters;
}

const FrameLogNeedle& NeedleClock::counters() const noexcept
{
    return shared->counters;
}
} // namespace velq::vu
