#pragma once

#include "audiofile/OutputFormat.h"
#include "audiofile/SoundFileHandle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velq::cli
{
/** Reads a mono or stereo audio file of any format libsndfile knows (WAV, AIFF, FLAC, Ogg,
    MP3, ...) from start to end. Integer samples up to 24 bits arrive as the exact fractions
    the writer turns back into the same integers, so untouched audio round-trips bit for bit. */
class SoundFileReader
{
public:
    /** Opens the file; throws FileFailure (naming it) when it is missing, unreadable, has
        more than two channels or a sample rate velq-cli does not render. */
    explicit SoundFileReader(const juce::File& file);

    int getNumChannels() const noexcept { return info.channels; }
    double getSampleRate() const noexcept { return info.samplerate; }
    juce::int64 getLengthInFrames() const noexcept { return info.frames; }
    SampleDepth getSampleDepth() const noexcept { return depth; }

    /** Reads the next frames into the buffer's first getNumChannels() channels; throws
        FileFailure when the file ends early or cannot be decoded. */
    void read(juce::AudioBuffer<float>& buffer, int numFrames);

private:
    juce::File file;
    SF_INFO info{};
    SoundFileHandle handle;
    SampleDepth depth = SampleDepth::other;
    juce::int64 position = 0;
    std::vector<int> integers;
    std::vector<float> floats;

    bool readsIntegers() const noexcept;
    std::string name() const;
};
} // namespace velq::cli
