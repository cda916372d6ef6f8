#include "audiofile/SoundFileReader.h"

#include "CliSupport.h"
#include "render/FileFailure.h"

#include "dsp/chain/SampleSanitiser.h"

namespace velq::cli
{
namespace
{
/** libsndfile hands integer samples over left-justified in 32 bits. */
constexpr double integerFullScale = 2147483648.0;
} // namespace

SoundFileReader::SoundFileReader(const juce::File& fileToRead) : file(fileToRead)
{
    if (!file.existsAsFile())
        throw FileFailure("cannot read " + name() + ": no such file");
    juce::String error;
    handle = openSoundFile(file, SFM_READ, info, error);
    if (handle == nullptr)
        throw FileFailure("cannot read " + name() + ": " + error.toStdString());
    if (info.channels < 1 || info.channels > 2)
        throw FileFailure(name() + " has " + std::to_string(info.channels) +
                          " channels: velq-cli renders mono and stereo files");
    if (info.samplerate < minimumSampleRate || info.samplerate > maximumSampleRate)
        throw FileFailure(name() + " has a sample rate of " + std::to_string(info.samplerate) +
                          " Hz: velq-cli renders " + std::to_string((int)minimumSampleRate) +
                          " to " + std::to_string((int)maximumSampleRate) + " Hz");
    if (info.frames < 0 || info.frames == SF_COUNT_MAX)
        throw FileFailure(name() + " does not state its length");
    depth = sampleDepthOf(info.format);
}

bool SoundFileReader::readsIntegers() const noexcept
{
    // 32-bit integers do not fit a float exactly either way; they take the float path.
    return depth == SampleDepth::int8 || depth == SampleDepth::int16 || depth == SampleDepth::int24;
}

void SoundFileReader::read(juce::AudioBuffer<float>& buffer, int numFrames)
{
    const auto numSamples = (size_t)numFrames * (size_t)info.channels;
    sf_count_t got = 0;
    if (readsIntegers())
    {
        integers.resize(numSamples);
        got = sf_readf_int(handle.get(), integers.data(), numFrames);
    }
    else
    {
        floats.resize(numSamples);
        got = sf_readf_float(handle.get(), floats.data(), numFrames);
    }
    if (got != numFrames)
    {
        const auto reason = juce::String(sf_strerror(handle.get())).toStdString();
        throw FileFailure("read error in " + name() + " after " +
                          std::to_string(position + (juce::int64)juce::jmax<sf_count_t>(0, got)) +
                          " of " + std::to_string(info.frames) + " frames (damaged or cut short?)" +
                          (reason == "No Error." ? "" : ": " + reason));
    }

    for (int ch = 0; ch < info.channels; ++ch)
    {
        auto* destination = buffer.getWritePointer(ch);
        for (int i = 0; i < numFrames; ++i)
        {
            const auto index = (size_t)i * (size_t)info.channels + (size_t)ch;
            destination[i] = readsIntegers() ? (float)((double)integers[index] / integerFullScale)
                                             : floats[index];
        }
        // As the processor takes its input: a float file's NaN or infinity would also leave
        // the input's loudness undefined.
        sanitiseSamples(destination, numFrames);
    }
    position += numFrames;
}

std::string SoundFileReader::name() const
{
    return "'" + file.getFullPathName().toStdString() + "'";
}
} // namespace velq::cli
