#pragma once

#include "DisplayLink.h"
#include "NeedleGeometry.h"
#include "diagnostics/FrameLogNeedle.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace velq::vu
{
/** The display-rate clock the meters share for their native needles. It holds a few needle
    slots; while any is active the display link ticks on its own thread and moves the
    needles whose level changed, without any component repaint. */
class NeedleClock
{
public:
    static constexpr int numSlots = 4;

    explicit NeedleClock(DisplayLinkFactory factory = makeDisplayLinkFactory());
    ~NeedleClock();

    /** Shuts the clock down for good: once it returns no display callback runs, and nothing
        starts the link again. */
    void stop();
    bool isStopping() const noexcept { return stopping; }
    bool isRunning() const noexcept;

    /** What a needle hands to its slot. */
    struct SlotContent
    {
        std::shared_ptr<NeedleStroke> needle;
        NeedleGeometry geometry;
        juce::uint32 needleColour = 0, pivotColour = 0;
        juce::Path coverPath; // host view coordinates
        std::function<float()> level;
        float startFraction = 0.0f;
    };

    enum class WriteMode
    {
        whole,       // everything, including the needle's first path
        shapeOnly,   // geometry, colours and covers (the layers were updated)
        activateOnly // nothing changed
    };

    /** Claims a slot for the owner when it holds none, writes it and makes it active, all
        under the lock. A slot that was inactive is always written whole. False when all
        slots are taken (slotIndex stays -1). */
    bool writeSlot(const void* owner, int& slotIndex, WriteMode mode, SlotContent content);
    void deactivateSlot(int slotIndex);
    /** Frees a slot; its level function is destroyed after the lock is released. */
    void releaseSlot(int slotIndex);
    bool isSlotActive(int slotIndex) const;

    /** Starts the link while some slot is active, stops it (and waits out a running tick)
        when none is. */
    void updateRunning();

    /** Binds the link to the display a meter shows on, creating it on first use; a link
        that was running is restarted on the new display. */
    void bindDisplay(std::uint32_t displayId, double maxFps);

    FrameLogNeedle& counters() noexcept;
    const FrameLogNeedle& counters() const noexcept;

    /** Test access: last fraction whose path a slot set. */
    float lastFraction(int slotIndex) const;

private:
    struct Shared;

    void startLink();
    void stopLinkAndWait();

    std::unique_ptr<Shared> shared;
    DisplayLinkFactory makeLink;
    std::unique_ptr<DisplayLink> link;
    std::uint32_t displayId = 0;
    double maxFps = 0.0;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE(NeedleClock)
};
} // namespace velq::vu
