/*
 * Settles which libsndfile format an output is written in, from its extension, the input's sample
 * depth and an optional requested depth. The containers table drives it: chooseOutputFormat looks
 * up the extension, refuses combinations that cannot work by throwing FileFailure, and otherwise
 * returns the format code with its depth and description. Candidate sample types are tried against
 * libsndfile's own check, so the table holds no list of valid depths. The remaining functions
 * classify the format code of an existing file or put depths and extensions into words for
 * messages.
 */
#include "audiofile/OutputFormat.h"

#include "render/FileFailure.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <vector>

namespace velq::cli
{
namespace
{
struct Container
{
    const char* extension;
    int major;
    int codec; // 0 where the sample type follows the input
    const char* name;
    bool pipeable; // written front to back, with no header to complete after the audio
};

// Extensions are listed in messages in this order. The array size is written out and has to grow
// with the table; a spare slot would be an entry with null strings.
constexpr std::array<Container, 11> containers{{
    {"wav", SF_FORMAT_WAV, 0, "WAV", true},
    {"aif", SF_FORMAT_AIFF, 0, "AIFF", false},
    {"aiff", SF_FORMAT_AIFF, 0, "AIFF", false},
    {"flac", SF_FORMAT_FLAC, 0, "FLAC", true},
    {"caf", SF_FORMAT_CAF, 0, "CAF", false},
    {"w64", SF_FORMAT_W64, 0, "Wave64", false},
    {"rf64", SF_FORMAT_RF64, 0, "RF64", false},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, "Ogg Vorbis", true},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, "Ogg Vorbis", true},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, "Ogg Opus", true},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, "MP3", true},
}};

/** libsndfile's sample types for a depth, in order of preference (8-bit WAV is unsigned,
    8-bit AIFF signed). */
std::vector<int> subtypesFor(SampleDepth depth)
{
    switch (depth)
    {
        case SampleDepth::int8:
            return {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8};
        case SampleDepth::int16:
            return {SF_FORMAT_PCM_16};
        case SampleDepth::int24:
            return {SF_FORMAT_PCM_24};
        case SampleDepth::int32:
            return {SF_FORMAT_PCM_32};
        case SampleDepth::float32:
            return {SF_FORMAT_FLOAT};
        case SampleDepth::float64:
            return {SF_FORMAT_DOUBLE};
        case SampleDepth::other:
            break;
    }
    // With no candidates, formatFor finds nothing and returns 0 for this depth.
    return {};
}

// The channel count and rate are part of the question because a container may limit them:
// libsndfile refuses FLAC with more than 8 channels, for instance.
bool isValidFormat(int format, int numChannels, double sampleRate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = numChannels;
    info.samplerate = (int)sampleRate;
    return sf_format_check(&info) != 0;
}

/** The container's format for the depth, or 0 when it cannot hold it. */
int formatFor(const Container& container, SampleDepth depth, int numChannels, double sampleRate)
{
    // The first type accepted wins. For 8-bit WAV the signed type is refused and the unsigned one
    // is taken. A real format always has container bits set, so 0 is free to mean failure.
    for (const auto subtype : subtypesFor(depth))
        if (isValidFormat(container.major | subtype, numChannels, sampleRate))
            return container.major | subtype;
    return 0;
}

const Container& containerFor(const juce::String& extension, const std::string& outputName)
{
    // The comparison is exact: the extension must come in lower case and without its dot. The
    // reference returned points into the static table and stays valid.
    const auto found = std::find_if(containers.begin(), containers.end(),
                                    [&](const Container& c) { return extension == c.extension; });
    if (found == containers.end())
        throw FileFailure("cannot write " + outputName +
                          ": name the output .wav, .aiff, .flac, .ogg, ... (velq-cli writes " +
                          writableExtensions().joinIntoString(", ").toStdString() + ")");
    return *found;
}

// Offers only depths that pass the same check as the real choice, so the advice in the error works
// for this channel count and rate. For stereo FLAC at 48 kHz it gives "--bits 16 or --bits 24", as
// FLAC has no float samples.
std::string depthChoices(const Container& container, int numChannels, double sampleRate)
{
    juce::StringArray choices;
    for (const auto& [depth, option] :
         {std::pair{SampleDepth::int16, "--bits 16"}, std::pair{SampleDepth::int24, "--bits 24"},
          std::pair{SampleDepth::float32, "--bits 32f"}})
        if (formatFor(container, depth, numChannels, sampleRate) != 0)
            choices.add(option);
    return choices.joinIntoString(" or ").toStdString();
}
} // namespace

SampleDepth sampleDepthOf(int sndfileFormat)
{
    // The mask drops the container and byte-order bits, so a sample type gives the same depth in
    // whichever container it is found.
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return SampleDepth::int8;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ALAC_16:
        case SF_FORMAT_DWVW_16:
        case SF_FORMAT_DPCM_16:
            return SampleDepth::int16;
        case SF_FORMAT_PCM_24:
        // 20-bit samples go to the next larger depth, which holds them without loss.
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_DWVW_24:
            return SampleDepth::int24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return SampleDepth::int32;
        case SF_FORMAT_FLOAT:
            return SampleDepth::float32;
        case SF_FORMAT_DOUBLE:
            return SampleDepth::float64;
        default:
            return SampleDepth::other;
    }
}

bool isLossyCodec(int sndfileFormat)
{
    // Not the same as a depth of SampleDepth::other, which also covers types such as u-law that
    // are not listed here.
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return true;
        default:
            return false;
    }
}

juce::String describeDepth(SampleDepth depth)
{
    switch (depth)
    {
        case SampleDepth::int8:
            return "8-bit";
        case SampleDepth::int16:
            return "16-bit";
        case SampleDepth::int24:
            return "24-bit";
        case SampleDepth::int32:
            return "32-bit";
        case SampleDepth::float32:
            return "32-bit float";
        case SampleDepth::float64:
            return "64-bit float";
        case SampleDepth::other:
            break;
    }
    // chooseOutputFormat replaces SampleDepth::other before it describes a depth, so this word
    // does not appear in its results or errors.
    return "compressed";
}

int OutputFormat::integerBits() const
{
    switch (depth)
    {
        case SampleDepth::int8:
            return 8;
        case SampleDepth::int16:
            return 16;
        case SampleDepth::int24:
            return 24;
        case SampleDepth::int32:
            return 32;
        case SampleDepth::float32:
        case SampleDepth::float64:
        case SampleDepth::other:
            break;
    }
    // Float and codec formats have no integer word length, which 0 stands for.
    return 0;
}

juce::StringArray writableExtensions()
{
    juce::StringArray extensions;
    for (const auto& container : containers)
        extensions.add(container.extension);
    return extensions;
}

juce::StringArray pipeableExtensions()
{
    juce::StringArray extensions;
    for (const auto& container : containers)
        if (container.pipeable)
            extensions.add(container.extension);
    return extensions;
}

OutputFormat chooseOutputFormat(const juce::String& extension, const std::string& outputName,
                                SampleDepth inputDepth, std::optional<SampleDepth> requested,
                                int numChannels, double sampleRate, bool toPipe)
{
    // The checks run from the general to the particular: unknown extension, then pipe, then --bits
    // on a codec, then depth. The user sees the first that fails.
    const auto& container = containerFor(extension, outputName);
    const auto named = " (" + outputName + ")";
    if (toPipe && !container.pipeable)
        throw FileFailure(std::string(container.name) +
                          " cannot go to a pipe: its header is completed after the audio" + named +
                          "; a pipe takes " +
                          pipeableExtensions().joinIntoString(", ").toStdString() +
                          " (--format), or redirect the output to a file");
    // A codec fixes its own sample type, so the input's depth is ignored and an explicit request
    // is an error rather than silently dropped.
    if (container.codec != 0)
    {
        if (requested)
            throw FileFailure("--bits does not apply to " + std::string(container.name) +
                              " output" + named);
        return {container.major | container.codec, SampleDepth::other, container.name};
    }

    // A request overrides the input's depth. An input without a plain sample depth, such as an
    // MP3, becomes 32-bit float where the container can hold it and 24-bit otherwise: float in
    // WAV, 24-bit in FLAC.
    auto depth = requested.value_or(inputDepth);
    if (depth == SampleDepth::other)
        depth = formatFor(container, SampleDepth::float32, numChannels, sampleRate) != 0
                    ? SampleDepth::float32
                    : SampleDepth::int24;
    // A known depth is never swapped for another: a float input going to FLAC without --bits ends
    // in the error below, which names the depths to choose from.
    const auto format = formatFor(container, depth, numChannels, sampleRate);
    if (format == 0)
        throw FileFailure(std::string(container.name) + " cannot hold " +
                          describeDepth(depth).toStdString() + " samples" + named + ": add " +
                          depthChoices(container, numChannels, sampleRate));
    return {format, depth, juce::String(container.name) + " " + describeDepth(depth)};
}
} // namespace velq::cli
