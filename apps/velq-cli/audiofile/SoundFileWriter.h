#pragma once

#include "audiofile/AudioPath.h"
#include "audiofile/LossyEncoding.h"
#include "audiofile/OutputFormat.h"
#include "audiofile/SoundFileHandle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace velq::cli
{
/** Writes an audio file, or the standard output, in a chosen format. Integer samples are
    rounded to the nearest step of the output's depth (and limited to full scale), so that
    samples read from a file of that depth come back as the same integers. */
class SoundFileWriter
{
public:
    /** What is written where. */
    struct Target
    {
        AudioPath destination; // the file being written (perhaps a temporary one) or a stream
        std::string shownName; // the name errors give
        OutputFormat format;
        std::optional<LossyEncoding> encoding; // for MP3, Vorbis and Opus
        double sampleRate = 0.0;
        int numChannels = 0;
        std::optional<juce::int64> numFrames; // the length, where known beforehand
    };

    /** Creates the file or starts the stream; throws FileFailure when it cannot. */
    explicit SoundFileWriter(const Target& target);

    /** Appends frames from the buffer's first numChannels channels; throws FileFailure on a
        write error (a full disk, a pipe whose reader has gone). */
    void write(const juce::AudioBuffer<float>& buffer, int start, int numFrames);

    /** Completes the file (header, codec flush); throws FileFailure on a write error. */
    void close();

private:
    Target target;
    bool streamedWav = false;
    juce::int64 framesWritten = 0;
    SoundFileHandle handle;
    std::vector<int> integers;
    std::vector<float> floats;

    void open();
    void applyEncoding();
    void writeIntegers(const juce::AudioBuffer<float>& buffer, int start, int numFrames);
    void writeFloats(const juce::AudioBuffer<float>& buffer, int start, int numFrames);
    void checkWritten(sf_count_t written, int numFrames);
    [[noreturn]] void failWriting() const;
};
} // namespace velq::cli
