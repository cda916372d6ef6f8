#pragma once

#include "CliSupport.h"

#include <limits>
#include <vector>

namespace velq::cli
{
/** "--at SECONDS id=value": a parameter change at a time in the file. */
struct TimedChange
{
    double seconds = 0.0;
    juce::String assignment;
};

/** Every "--at SECONDS id=value" of the command line, times checked (assignments are
    checked against a processor by parseAssignment). */
std::vector<TimedChange> parseTimedChanges(const juce::ArgumentList& args);

/** The timed changes as sample positions of one file, in time order (equal times in command
    order). */
class ChangeSchedule
{
public:
    /** The changes for a file of the given length (nothing for a stream of unstated
        length); `name` names it in errors. */
    ChangeSchedule(juce::AudioProcessor& processor, const std::vector<TimedChange>& changes,
                   double sampleRate, const std::string& name);

    /** Throws FileFailure when a change lies at or beyond the end of audio of that length:
        before a file starts, or once a stream has ended. */
    void checkWithin(juce::int64 lengthInSamples) const;

    /** Applies every change due at the sample position and returns the position of the
        next one (or the largest position when none is left). */
    juce::int64 applyDue(juce::int64 position);

private:
    struct Entry
    {
        juce::int64 sample;
        double seconds;
        Assignment assignment;
    };
    std::string name;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

/** Processes one host block, split where timed changes fall so that each takes effect at
    its exact sample. */
void processWithChanges(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                        juce::int64 position, ChangeSchedule& schedule);
} // namespace velq::cli
