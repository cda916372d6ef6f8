#include "audiofile/SoundFileWriter.h"

#include "render/FileFailure.h"

#include <cmath>
#include <cstdint>

namespace velq::cli
{
SoundFileWriter::SoundFileWriter(const juce::File& file, const juce::String& nameForErrors,
                                 const OutputFormat& outputFormat, double sampleRate, int channels)
    : shownName(nameForErrors), format(outputFormat), numChannels(channels)
{
    SF_INFO info{};
    info.format = format.sndfileFormat;
    info.channels = numChannels;
    info.samplerate = (int)sampleRate;
    juce::String error;
    handle = openSoundFile(file, SFM_WRITE, info, error);
    if (handle == nullptr)
        throw FileFailure("cannot write '" + shownName.toStdString() + "' as " +
                          format.description.toStdString() + ": " + error.toStdString());
}

void SoundFileWriter::write(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    if (format.integerBits() > 0)
        writeIntegers(buffer, start, numFrames);
    else
        writeFloats(buffer, start, numFrames);
}

void SoundFileWriter::writeIntegers(const juce::AudioBuffer<float>& buffer, int start,
                                    int numFrames)
{
    // Rounded at the output's own depth, then left-justified as libsndfile takes integers:
    // its own narrowing would truncate.
    const int bits = format.integerBits();
    const double scale = std::ldexp(1.0, bits - 1);
    const int shift = 32 - bits;
    integers.resize((size_t)numFrames * (size_t)numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = buffer.getReadPointer(ch, start);
        for (int i = 0; i < numFrames; ++i)
        {
            const double value = std::isfinite(source[i]) ? source[i] : 0.0;
            const auto step = juce::jlimit(-scale, scale - 1.0, std::round(value * scale));
            integers[(size_t)i * (size_t)numChannels + (size_t)ch] =
                (int)((std::uint32_t)(std::int32_t)step << shift);
        }
    }
    if (sf_writef_int(handle.get(), integers.data(), numFrames) != numFrames)
        failWriting();
}

void SoundFileWriter::writeFloats(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    floats.resize((size_t)numFrames * (size_t)numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = buffer.getReadPointer(ch, start);
        for (int i = 0; i < numFrames; ++i)
            floats[(size_t)i * (size_t)numChannels + (size_t)ch] = source[i];
    }
    if (sf_writef_float(handle.get(), floats.data(), numFrames) != numFrames)
        failWriting();
}

void SoundFileWriter::close()
{
    if (handle == nullptr)
        return;
    sf_write_sync(handle.get());
    if (sf_error(handle.get()) != SF_ERR_NO_ERROR)
        failWriting();
    if (sf_close(handle.release()) != 0)
        throw FileFailure("write error on '" + shownName.toStdString() + "'");
}

void SoundFileWriter::failWriting() const
{
    throw FileFailure("write error on '" + shownName.toStdString() +
                      "': " + sf_strerror(handle.get()));
}
} // namespace velq::cli
