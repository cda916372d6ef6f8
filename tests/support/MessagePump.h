#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux message loop step; declared here so tests can pump timers without
// enabling modal loops in the plug-in.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace velq::test
{
/** Delivers timer callbacks and async messages for the given time on this thread. */
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

/** Delivers messages until the condition holds or the time is up; true if it holds. On a
    loaded machine a timer tick can come late, so tests wait for what a tick does rather
    than for a fixed time. */
template <typename Condition> bool pumpMessagesUntil(Condition&& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}
} // namespace velq::test
