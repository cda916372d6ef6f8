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
/** Reads a mono or stereo audio file of any format libsndfile knows (WAV, AIFF, FLAC, Ogg,
    MP3, ...), or such a stream from the standard input, from start to end. Integer samples up
    to 24 bits arrive as the exact fractions the writer turns back into the same integers, so
    untouched audio round-trips bit for bit. */
class SoundFileReader
{
public:
    /** Opens the file or stream; throws FileFailure (naming it) when it is missing,
        unreadable, has more than two channels or a sample rate velq-cli does not render. */
    explicit SoundFileReader(const AudioPath& path);

    int getNumChannels() const noexcept { return info.channels; }
    double getSampleRate() const noexcept { return info.samplerate; }
    /** The length a file states; nothing for a stream that does not state one, which is read
        until it ends. */
    std::optional<juce::int64> getLengthInFrames() const noexcept { return length; }
    SampleDepth getSampleDepth() const noexcept { return depth; }
    /** Whether the audio was coded lossily (MP3, Vorbis, Opus). */
    bool isLossy() const noexcept;
    /** What the input shows of its quality: whether it is lossy and, for a lossy file, its
        average bitrate and the nominal one a Vorbis file states (FileBitrate.h); no bitrate
        for a stream. */
    InputQuality getQuality() const;

    /** Reads up to numFrames frames into the buffer's first getNumChannels() channels and
        returns how many came: fewer only at the end. Throws FileFailure when a file or a
        stream ends before the length it states, or cannot be decoded. */
    int read(juce::AudioBuffer<float>& buffer, int numFrames);

private:
    AudioPath path;
    SF_INFO info{};
    SoundFileHandle handle;
    SampleDepth depth = SampleDepth::other;
    std::optional<juce::int64> length;
    juce::int64 position = 0;
    std::vector<int> integers;
    std::vector<float> floats;

    bool readsIntegers() const noexcept;
    void checkFormat() const;
    std::optional<juce::int64> statedLength() const;
    [[noreturn]] void failEarlyEnd(sf_count_t got) const;
};
} // namespace velq::cli
