#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velq::cli
{
/** What "--quality" asks of an MP3, Ogg Vorbis or Opus output. */
struct QualityRequest
{
    enum class Kind
    {
        matchInput, // no lower than the input's (the highest for a lossless input)
        level,      // 0 (the smallest file) to 1 (the best sound)
        bitrate     // in kb/s
    };
    Kind kind = Kind::matchInput;
    double value = 0.0;
};

/** Reads "--quality Q": a number from 0 to 1, or a bitrate such as "192k"; fails the
    command otherwise. */
QualityRequest parseQualityRequest(const juce::String& text);

/** What is known of the input's quality. */
struct InputQuality
{
    bool lossy = false;
    std::optional<double> averageKbps; // of a lossy file; nothing when unknown (a stream)
    std::optional<double> nominalKbps; // what a Vorbis file states it was encoded at
};

/** How a lossy output is encoded: what libsndfile is told, and what the report says. */
struct LossyEncoding
{
    bool constantBitrate = false;  // MP3; Vorbis and Opus vary their bitrate
    double compressionLevel = 0.0; // libsndfile's: 0 the best sound, 1 the smallest file
    std::optional<double> quality; // Vorbis: the quality 0 to 1 libvorbis encodes at
    std::optional<int> kbps;       // MP3: the bitrate; Opus: the target; Vorbis: nominal
    juce::String reason;           // why this setting: the input's bitrate, --quality, ...

    /** "constant bitrate 320 kb/s (the highest: the input is lossless)" */
    juce::String describe() const;
};

/** The encoding of an output in a libsndfile format with a lossy codec (MP3, Vorbis, Opus);
    nothing for any other format. By default the quality is no lower than the input's: the
    lowest setting whose bitrate reaches the input's (its average, less what framing adds, or
    the nominal bitrate it states, whichever is higher), and the highest setting
    where the input is lossless or its bitrate unknown. */
std::optional<LossyEncoding> chooseLossyEncoding(int sndfileFormat, int numChannels,
                                                 double sampleRate, const QualityRequest& request,
                                                 const InputQuality& input);
} // namespace velq::cli
