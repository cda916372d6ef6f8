#include "audiofile/SoundFileReader.h"

#include "CliSupport.h"
#include "audiofile/FileBitrate.h"
#include "render/FileFailure.h"

#include "dsp/chain/SampleSanitiser.h"

#include <unistd.h>

namespace velq::cli
{
namespace
{
/** libsndfile hands integer samples over left-justified in 32 bits. */
constexpr double integerFullScale = 2147483648.0;

/** Streamed WAV, AIFF and Wave64 mark an unknown length with a size near 2 or 4 GiB (sox
    writes 0x7ffff000 bytes, ffmpeg 0xffffffff); a length stated on a pipe is believed only
    where it stays below that even in the widest samples (8 bytes), whatever the stream
    holds. A longer stream is read to its end all the same. */
constexpr juce::int64 largestBelievedStreamBytes = 0x7fff0000;
constexpr juce::int64 bytesPerSampleAtMost = 8;

/** What libsndfile can read from a pipe; the others need to seek (or, like FLAC and CAF,
    are read wrongly from a pipe), so they come as files. */
constexpr const char* formatsOnAPipe = "WAV, AIFF, AU, Wave64, Ogg Vorbis, Opus and MP3";
} // namespace

SoundFileReader::SoundFileReader(const AudioPath& pathToRead) : path(pathToRead)
{
    if (path.isStandardStream() && isatty(STDIN_FILENO) == 1)
        throw FileFailure("standard input is a terminal: pipe audio into velq-cli, e.g. "
                          "sox in.flac -t wav - | velq-cli render - out.wav");
    if (!path.isStandardStream() && !path.getFile().existsAsFile())
        throw FileFailure("cannot read " + path.quoted() + ": no such file");
    juce::String error;
    handle = openSoundFile(path, SFM_READ, info, error);
    if (handle == nullptr)
        throw FileFailure("cannot read " + path.quoted() + ": " + error.toStdString() +
                          (path.isStandardStream()
                               ? std::string(" (from a pipe velq-cli reads ") + formatsOnAPipe + ")"
                               : std::string()));
    checkFormat();
    depth = sampleDepthOf(info.format);
    length = statedLength();
    if (!path.isStandardStream() && !length)
        throw FileFailure(path.quoted() + " does not state its length");
}

void SoundFileReader::checkFormat() const
{
    if (info.channels < 1 || info.channels > 2)
        throw FileFailure(path.quoted() + " has " + std::to_string(info.channels) +
                          " channels: velq-cli renders mono and stereo files");
    if (info.samplerate < minimumSampleRate || info.samplerate > maximumSampleRate)
        throw FileFailure(path.quoted() + " has a sample rate of " +
                          std::to_string(info.samplerate) + " Hz: velq-cli renders " +
                          std::to_string((int)minimumSampleRate) + " to " +
                          std::to_string((int)maximumSampleRate) + " Hz");
}

std::optional<juce::int64> SoundFileReader::statedLength() const
{
    if (info.frames < 0 || info.frames == SF_COUNT_MAX)
        return std::nullopt;
    if (path.isStandardStream() &&
        info.frames > largestBelievedStreamBytes / (bytesPerSampleAtMost * info.channels))
        return std::nullopt;
    return info.frames;
}

bool SoundFileReader::isLossy() const noexcept
{
    return isLossyCodec(info.format);
}

InputQuality SoundFileReader::getQuality() const
{
    InputQuality quality;
    quality.lossy = isLossy();
    if (!quality.lossy || path.isStandardStream() || !length)
        return quality;
    juce::FileInputStream file(path.getFile());
    if (!file.openedOk())
        return quality;
    quality.averageKbps = averageBitrateKbps(file, *length, info.samplerate);
    quality.nominalKbps = statedVorbisBitrateKbps(file);
    return quality;
}

bool SoundFileReader::readsIntegers() const noexcept
{
    // 32-bit integers do not fit a float exactly either way; they take the float path.
    return depth == SampleDepth::int8 || depth == SampleDepth::int16 || depth == SampleDepth::int24;
}

int SoundFileReader::read(juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (length)
        numFrames = (int)juce::jlimit<juce::int64>(0, numFrames, *length - position);
    const auto numSamples = (size_t)numFrames * (size_t)info.channels;
    sf_count_t got = 0;
    if (numFrames > 0 && readsIntegers())
    {
        integers.resize(numSamples);
        got = sf_readf_int(handle.get(), integers.data(), numFrames);
    }
    else if (numFrames > 0)
    {
        floats.resize(numSamples);
        got = sf_readf_float(handle.get(), floats.data(), numFrames);
    }
    if (got != numFrames && (length || sf_error(handle.get()) != SF_ERR_NO_ERROR))
        failEarlyEnd(got);
    const auto numRead = (int)juce::jmax<sf_count_t>(0, got);

    for (int ch = 0; ch < info.channels; ++ch)
    {
        auto* destination = buffer.getWritePointer(ch);
        for (int i = 0; i < numRead; ++i)
        {
            const auto index = (size_t)i * (size_t)info.channels + (size_t)ch;
            destination[i] = readsIntegers() ? (float)((double)integers[index] / integerFullScale)
                                             : floats[index];
        }
        // As the processor takes its input: a float file's NaN or infinity would also leave
        // the input's loudness undefined.
        sanitiseSamples(destination, numRead);
    }
    position += numRead;
    return numRead;
}

void SoundFileReader::failEarlyEnd(sf_count_t got) const
{
    const auto reason = juce::String(sf_strerror(handle.get())).toStdString();
    const auto done = std::to_string(position + (juce::int64)juce::jmax<sf_count_t>(0, got));
    const auto detail = reason == "No Error." ? std::string() : ": " + reason;
    if (!path.isStandardStream())
        throw FileFailure("read error in " + path.quoted() + " after " + done + " of " +
                          std::to_string(*length) + " frames (damaged or cut short?)" + detail);
    throw FileFailure("standard input ended after " + done + " frames" +
                      (length ? " of the " + std::to_string(*length) + " it announced" : "") +
                      " (cut short or damaged" + detail + "; from a pipe velq-cli reads " +
                      formatsOnAPipe + ")");
}
} // namespace velq::cli
