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

/** Whether a libsndfile format's sample type is a lossy codec: MP3 (and MPEG layers I and
    II), Vorbis or Opus. */
bool isLossyCodec(int sndfileFormat);

/** "16-bit", "32-bit float", ... */
juce::String describeDepth(SampleDepth depth);

/** The format an output file is written in. */
struct OutputFormat
{
    int sndfileFormat = 0;                  // container and sample type, as libsndfile takes them
    SampleDepth depth = SampleDepth::other; // `other` for a lossy codec
    juce::String description;               // "FLAC 24-bit", "MP3"

    /** The bits of an integer sample type, 0 for floating point and codecs. */
    int integerBits() const;
};

/** The file name extensions velq-cli writes, lower case without the dot. */
juce::StringArray writableExtensions();

/** Those of them velq-cli writes to a pipe: the formats whose header need not be completed
    after the audio (WAV, whose header velq-cli writes itself, with the length it knows
    beforehand). */
juce::StringArray pipeableExtensions();

/** The format an extension ("wav", "flac", ...) names, keeping the input's sample depth
    unless another is requested ("--bits"): a codec's input becomes 32-bit float (24-bit where
    the container holds no float). `outputName` names the output in errors. Throws
    FileFailure when the extension names no format we write, the container cannot hold the
    depth, or (`toPipe`) the format cannot be written to a pipe. */
OutputFormat chooseOutputFormat(const juce::String& extension, const std::string& outputName,
                                SampleDepth inputDepth, std::optional<SampleDepth> requested,
                                int numChannels, double sampleRate, bool toPipe);
} // namespace velq::cli
