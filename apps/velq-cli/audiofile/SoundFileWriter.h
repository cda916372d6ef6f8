#pragma once

#include "audiofile/OutputFormat.h"
#include "audiofile/SoundFileHandle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velq::cli
{
/** Writes an audio file in a chosen format. Integer samples are rounded to the nearest step
    of the output's depth (and limited to full scale), so that samples read from a file of
    that depth come back as the same integers. */
class SoundFileWriter
{
public:
    /** Creates the file; `shownName` is the name errors give (the file may be a temporary
        one). Throws FileFailure when it cannot be created. */
    SoundFileWriter(const juce::File& file, const juce::String& shownName,
                    const OutputFormat& format, double sampleRate, int numChannels);

    /** Appends frames from the buffer's first numChannels channels; throws FileFailure on a
        write error. */
    void write(const juce::AudioBuffer<float>& buffer, int start, int numFrames);

    /** Completes the file (header, codec flush); throws FileFailure on a write error. */
    void close();

private:
    juce::String shownName;
    OutputFormat format;
    int numChannels;
    SoundFileHandle handle;
    std::vector<int> integers;
    std::vector<float> floats;

    void writeIntegers(const juce::AudioBuffer<float>& buffer, int start, int numFrames);
    void writeFloats(const juce::AudioBuffer<float>& buffer, int start, int numFrames);
    [[noreturn]] void failWriting() const;
};
} // namespace velq::cli
