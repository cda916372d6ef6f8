#pragma once

#include <juce_core/juce_core.h>

namespace velq::cli
{
/** Where a render reads or writes audio: a file, or, for the argument "-", the standard input
    (an input) or the standard output (an output). */
class AudioPath
{
public:
    enum class Direction
    {
        input,
        output
    };

    AudioPath() = default;
    AudioPath(const juce::File& file, Direction direction);

    /** "-" is the standard stream; anything else a path from the working folder. */
    static AudioPath fromArgument(const juce::String& argument, Direction direction);

    bool isStandardStream() const noexcept { return standardStream; }
    /** The file; empty for a standard stream. */
    const juce::File& getFile() const noexcept { return file; }

    /** "'/full/path.wav'" or "standard input" / "standard output", for messages. */
    std::string quoted() const;
    /** The full path, or "standard input" / "standard output", for reports. */
    juce::String describe() const;
    /** The full path, or "-", for scripts (JSON reports). */
    juce::String asArgument() const;
    /** The name a progress line shows. */
    juce::String shortName() const;

    bool operator==(const AudioPath& other) const;

private:
    juce::File file;
    Direction direction = Direction::input;
    bool standardStream = false;
};

/** Whether the standard output is a regular file (which can be seeked like any file) rather
    than a pipe, a socket or a terminal. */
bool standardOutputIsRegularFile();
} // namespace velq::cli
