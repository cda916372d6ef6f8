#include "audiofile/LossyEncoding.h"

#include "CliSupport.h"
#include "audiofile/VorbisNominalBitrate.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velq::cli
{
namespace
{
constexpr double largestRequestedKbps = 2000.0;

/** An average over a whole file also counts what the codec frames around the audio (an
    MP3's info frame and padding frames, Ogg pages): a few percent above the bitrate the file
    was encoded at, the more the shorter the file. */
constexpr double framingAllowance = 0.03;

/** What the request and the input ask for, before a codec's own settings. */
struct Target
{
    enum class Kind
    {
        highest,
        level,
        atLeastKbps
    };
    Kind kind = Kind::highest;
    double value = 0.0;
    juce::String reason;
};

juce::String kbpsText(double kbps)
{
    return juce::String((int)std::lround(kbps)) + " kb/s";
}

Target targetFor(const QualityRequest& request, const InputQuality& input)
{
    switch (request.kind)
    {
        case QualityRequest::Kind::level:
            return {Target::Kind::level, request.value, "--quality " + juce::String(request.value)};
        case QualityRequest::Kind::bitrate:
            return {Target::Kind::atLeastKbps, request.value,
                    "--quality " + juce::String(request.value) + "k"};
        case QualityRequest::Kind::matchInput:
            break;
    }
    if (!input.lossy)
        return {Target::Kind::highest, 0.0, "the highest: the input is lossless"};
    if (!input.averageKbps && !input.nominalKbps)
        return {Target::Kind::highest, 0.0, "the highest: the input's bitrate is unknown"};
    const auto average = input.averageKbps.value_or(0.0);
    const auto nominal = input.nominalKbps.value_or(0.0);
    if (nominal >= average * (1.0 - framingAllowance))
        return {Target::Kind::atLeastKbps, nominal,
                "matching the input's nominal " + kbpsText(nominal)};
    return {Target::Kind::atLeastKbps, average * (1.0 - framingAllowance),
            "matching the input's " + kbpsText(average) + " on average, framing included"};
}

/** The reason, noting where the codec's highest setting stays below the bitrate asked for. */
juce::String reasonAtMost(const Target& target, bool capped, const juce::String& highest)
{
    return capped ? target.reason + ", at most " + highest : target.reason;
}

// MP3: libsndfile turns the compression level c into the constant bitrate
// (int) (highest - c * (highest - lowest)) of the MPEG version the sample rate implies, and
// LAME takes the nearest standard bitrate. Asking for a standard bitrate plus half a kb/s
// keeps the truncation from landing one below it.
constexpr double mp3TruncationMarginKbps = 0.5;

const std::vector<int>& mp3Bitrates(double sampleRate)
{
    static const std::vector<int> mpeg1{32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320};
    static const std::vector<int> mpeg2{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const std::vector<int> mpeg25{8, 16, 24, 32, 40, 48, 56, 64};
    constexpr double mpeg1Rate = 32000.0, mpeg2Rate = 16000.0;
    return sampleRate >= mpeg1Rate ? mpeg1 : sampleRate >= mpeg2Rate ? mpeg2 : mpeg25;
}

LossyEncoding mp3Encoding(double sampleRate, const Target& target)
{
    const auto& ladder = mp3Bitrates(sampleRate);
    const double lowest = ladder.front(), highest = ladder.back();
    auto wanted = highest;
    if (target.kind == Target::Kind::level)
        wanted = lowest + target.value * (highest - lowest);
    else if (target.kind == Target::Kind::atLeastKbps)
        wanted = target.value;
    const auto found =
        std::find_if(ladder.begin(), ladder.end(), [&](int kbps) { return kbps >= wanted; });
    const int kbps = found == ladder.end() ? ladder.back() : *found;

    LossyEncoding encoding;
    encoding.constantBitrate = true;
    encoding.kbps = kbps;
    encoding.compressionLevel =
        juce::jlimit(0.0, 1.0, (highest - kbps - mp3TruncationMarginKbps) / (highest - lowest));
    encoding.reason = reasonAtMost(target, found == ladder.end(), kbpsText(highest) + " in MP3");
    return encoding;
}

// Opus: libsndfile turns the compression level c into the target bitrate
// (int) ((1 - c) * 250000 + 6000) bit/s per channel, so 6 to 256 kb/s per channel; half a
// bit/s more keeps the truncation on the bitrate asked for.
constexpr double opusTruncationMarginKbps = 0.0005;

LossyEncoding opusEncoding(int numChannels, const Target& target)
{
    constexpr double lowestPerChannel = 6.0, spanPerChannel = 250.0;
    const double highestPerChannel = lowestPerChannel + spanPerChannel;
    auto perChannel = highestPerChannel;
    if (target.kind == Target::Kind::level)
        perChannel = lowestPerChannel + target.value * spanPerChannel;
    else if (target.kind == Target::Kind::atLeastKbps)
        perChannel = std::ceil(target.value / numChannels);
    const bool capped = perChannel > highestPerChannel;
    perChannel = juce::jlimit(lowestPerChannel, highestPerChannel, perChannel);

    LossyEncoding encoding;
    encoding.kbps = (int)std::lround(perChannel * numChannels);
    encoding.compressionLevel =
        target.kind == Target::Kind::level
            ? 1.0 - target.value
            : juce::jlimit(0.0, 1.0,
                           1.0 - (perChannel - lowestPerChannel + opusTruncationMarginKbps) /
                                     spanPerChannel);
    encoding.reason =
        reasonAtMost(target, capped, kbpsText(highestPerChannel * numChannels) + " in Opus");
    return encoding;
}

// Vorbis: libsndfile hands libvorbis the quality 1 - c. The lowest quality, in steps of
// 0.01, whose nominal bitrate reaches the one asked for (nominal bitrates rise with the
// quality).
constexpr int vorbisQualitySteps = 100;

int lowestVorbisStepReaching(double kbps, int numChannels, double sampleRate)
{
    const auto reaches = [&](int step)
    {
        const auto nominal =
            vorbisNominalBitrateKbps(numChannels, sampleRate, (double)step / vorbisQualitySteps);
        return nominal && *nominal >= kbps;
    };
    if (!reaches(vorbisQualitySteps))
        return vorbisQualitySteps;
    int low = 0, high = vorbisQualitySteps; // reaches(high) holds throughout
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (reaches(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

LossyEncoding vorbisEncoding(int numChannels, double sampleRate, const Target& target)
{
    auto quality = 1.0;
    bool capped = false;
    if (target.kind == Target::Kind::level)
        quality = target.value;
    else if (target.kind == Target::Kind::atLeastKbps)
    {
        const auto step = lowestVorbisStepReaching(target.value, numChannels, sampleRate);
        quality = (double)step / vorbisQualitySteps;
        const auto best = vorbisNominalBitrateKbps(numChannels, sampleRate, 1.0);
        capped = step == vorbisQualitySteps && (!best || *best < target.value);
    }

    LossyEncoding encoding;
    encoding.quality = quality;
    encoding.compressionLevel = 1.0 - quality;
    if (const auto nominal = vorbisNominalBitrateKbps(numChannels, sampleRate, quality))
        encoding.kbps = (int)std::lround(*nominal);
    encoding.reason = reasonAtMost(target, capped, "quality 1 in Vorbis");
    return encoding;
}
} // namespace

QualityRequest parseQualityRequest(const juce::String& text)
{
    const auto trimmed = text.trim().toLowerCase();
    for (const auto* unit : {"kbps", "kb/s", "k"})
        if (trimmed.endsWith(unit))
        {
            const auto kbps = parseNumber(trimmed.dropLastCharacters(juce::String(unit).length()));
            if (kbps && *kbps > 0.0 && *kbps <= largestRequestedKbps)
                return {QualityRequest::Kind::bitrate, *kbps};
        }
    const auto level = parseNumber(trimmed);
    if (!level || *level < 0.0 || *level > 1.0)
        juce::ConsoleApplication::fail("--quality expects a number from 0 (the smallest file) "
                                       "to 1 (the best sound), or a bitrate such as 192k, got '" +
                                       text + "'");
    return {QualityRequest::Kind::level, *level};
}

juce::String LossyEncoding::describe() const
{
    auto text = juce::String(constantBitrate ? "constant bitrate" : "variable bitrate");
    if (quality)
        text << ", quality " << juce::String(*quality, 2);
    if (kbps)
        text << (constantBitrate ? " " : quality ? ", nominal " : ", target ") << *kbps << " kb/s";
    return text + " (" + reason + ")";
}

std::optional<LossyEncoding> chooseLossyEncoding(int sndfileFormat, int numChannels,
                                                 double sampleRate, const QualityRequest& request,
                                                 const InputQuality& input)
{
    const auto target = targetFor(request, input);
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_MPEG_LAYER_III:
            return mp3Encoding(sampleRate, target);
        case SF_FORMAT_OPUS:
            return opusEncoding(numChannels, target);
        case SF_FORMAT_VORBIS:
            return vorbisEncoding(numChannels, sampleRate, target);
        default:
            return std::nullopt;
    }
}
} // namespace velq::cli
