/*
 * Turns the command line's timed changes into sample positions for one file and applies them
 * between stretches of processing. The text pairs are parsed once; a schedule is then built for
 * each processor, checked against the file's length and used up by processWithChanges. Positions
 * have to rise from call to call, because an applied entry is never visited again.
 */
#include "render/ChangeSchedule.h"

#include "render/FileFailure.h"

#include "diagnostics/RealtimeContext.h"

#include <algorithm>
#include <cmath>

namespace velq::cli
{
std::vector<TimedChange> parseTimedChanges(const juce::ArgumentList& args)
{
    std::vector<TimedChange> changes;
    for (const auto& group : valueGroupsOfOption(args, "--at", 2, "SECONDS id=value"))
    {
        const auto seconds = parseNumber(group[0]);
        if (!seconds || *seconds < 0.0)
            juce::ConsoleApplication::fail("--at expects a time in seconds from 0 on, got '" +
                                           group[0] + "'");
        changes.push_back({*seconds, group[1]});
    }
    return changes;
}

ChangeSchedule::ChangeSchedule(juce::AudioProcessor& processor,
                               const std::vector<TimedChange>& changes, double sampleRate,
                               const std::string& nameOfAudio)
    : name(nameOfAudio)
{
    for (const auto& change : changes)
        entries.push_back({(juce::int64)std::llround(change.seconds * sampleRate), change.seconds,
                           parseAssignment(processor, change.assignment)});
    // Sorted by sample, not by seconds: two times that round to the same sample keep their command
    // order, so the later one has the last word.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.sample < b.sample; });
}

void ChangeSchedule::checkWithin(juce::int64 lengthInSamples) const
{
    // In a file of 48000 samples the last position allowed is 47999.
    for (const auto& entry : entries)
        if (entry.sample >= lengthInSamples)
            throw FileFailure("--at " + juce::String(entry.seconds).toStdString() +
                              " lies beyond the end of " + name);
}

juce::int64 ChangeSchedule::applyDue(juce::int64 position)
{
    for (; next < entries.size() && entries[next].sample <= position; ++next)
        entries[next].assignment.apply();
    return next < entries.size() ? entries[next].sample : std::numeric_limits<juce::int64>::max();
}

void processWithChanges(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                        juce::int64 position, ChangeSchedule& schedule)
{
    juce::MidiBuffer midi;
    for (int done = 0; done < buffer.getNumSamples();)
    {
        const auto nextChange = schedule.applyDue(position + done);
        // With a block of 512 at position 1000 and a change at 1200, the parts are 0 to 200 and
        // 200 to 512. The position returned lies past the one just applied, so each part has at
        // least one sample and the loop ends.
        const auto end = (int)std::min<juce::int64>(buffer.getNumSamples(), nextChange - position);
        juce::AudioBuffer<float> part(buffer.getArrayOfWritePointers(), 2, done, end - done);
        const ScopedRealtimeContext audioCallback; // as a host's audio thread runs it
        processor.processBlock(part, midi);
        done = end;
    }
}
} // namespace velq::cli
