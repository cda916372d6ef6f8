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
} // namespace velq::test
