#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velq::cli
{
/** How a file stores its samples, as far as keeping that matters for the output. */
enum class SampleDepth
{
    other, // a codec without a sample depth of its own (Vorbis, MP3, ADPCM, ...)
    int8,
    int16,
    int24,
    int32,
    float32,
    float64
};

/** The depth of a libsndfile format's sample type (SF_FORMAT_PCM_16, ...). */
SampleDepth sampleDepthOf(int sndfileFormat);

/** "16-bit", "32-bit float", ... */
juce::String describeDepth(SampleDepth depth);

/** The format an output file is written in. */
struct OutputFormat
{
    int sndfileFormat = 0;                  // container and sample type, as libsndfile takes them
    SampleDepth depth = SampleDepth::other; // `other` for a lossy codec
    juce::String description;               // "FLAC 24-bit"

    /** The bits of an integer sample type, 0 for floating point and codecs. */
    int integerBits() const;
};

/** The file name extensions velq-cli writes, lower case without the dot. */
juce::StringArray writableExtensions();

/** The format named by the output file's extension, keeping the input's sample depth unless
    another is requested ("--bits"): a codec's input becomes 32-bit float (24-bit where the
    container holds no float). Throws FileFailure when the extension names no format we write
    or the container cannot hold the depth. */
OutputFormat chooseOutputFormat(const juce::File& output, SampleDepth inputDepth,
                                std::optional<SampleDepth> requested, int numChannels,
                                double sampleRate);
} // namespace velq::cli
