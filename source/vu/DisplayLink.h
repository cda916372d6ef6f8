#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace velq::vu
{
/** A handle on one needle's shape layer through which the display thread sets the path. */
class NeedleStroke
{
public:
    virtual ~NeedleStroke() = default;
    /** The segment in the layer's own coordinates; called on the display thread. */
    virtual void setSegment(float fromX, float fromY, float toX, float toY) = 0;
};

/** The platform's display-synchronised clock. It calls its tick once per display refresh
    on a thread of its own while running. */
class DisplayLink
{
public:
    virtual ~DisplayLink() = default;

    /** Moves the link to another display. */
    virtual void moveTo(std::uint32_t displayId) = 0;
    /** False when the link could not start. */
    virtual bool start() = 0;
    /** No new tick begins after this returns; one already running may still finish. */
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Display thread: the path changes of one tick are committed together, unanimated.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
};

/** What a link calls per refresh: the display's refresh rate (0 if unknown) and the link. */
using DisplayTick = std::function<void(double refreshHz, DisplayLink& link)>;

/** Creates a link bound to a display; null when the platform has none or creation fails. */
using DisplayLinkFactory =
    std::function<std::unique_ptr<DisplayLink>(std::uint32_t displayId, DisplayTick tick)>;

/** The factory of the platform the plug-in was built for (none on Linux and Windows). */
DisplayLinkFactory makeDisplayLinkFactory();
} // namespace velq::vu
