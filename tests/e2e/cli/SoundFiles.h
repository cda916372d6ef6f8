#pragma once

#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <cmath>
#include <random>
#include <vector>

/** Input files in every format for the velq-cli tests, and their outputs read back, through
    libsndfile (integer samples come back as exact fractions of full scale). */
namespace velq::test
{
struct SoundFileContents
{
    int format = 0; // libsndfile's container | sample type; 0 when the file was unreadable
    int sampleRate = 0;
    int numChannels = 0;
    std::vector<double> samples; // interleaved

    juce::int64 numFrames() const
    {
        return numChannels > 0 ? (juce::int64)samples.size() / numChannels : 0;
    }
    double sample(int channel, juce::int64 frame) const
    {
        return samples[(size_t)(frame * numChannels + channel)];
    }
};

inline SoundFileContents readSoundFile(const juce::File& file)
{
    SF_INFO info{};
    SoundFileContents contents;
    auto* handle = sf_open(file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return contents;
    contents.samples.resize((size_t)(info.frames * info.channels));
    if (sf_readf_double(handle, contents.samples.data(), info.frames) == info.frames)
    {
        contents.format = info.format;
        contents.sampleRate = info.samplerate;
        contents.numChannels = info.channels;
    }
    sf_close(handle);
    return contents;
}

/** Writes interleaved samples; returns false when libsndfile refuses. */
inline bool writeSoundFile(const juce::File& file, int format, int sampleRate, int numChannels,
                           const std::vector<double>& samples)
{
    SF_INFO info{};
    info.format = format;
    info.samplerate = sampleRate;
    info.channels = numChannels;
    auto* handle = sf_open(file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    const auto frames = (sf_count_t)samples.size() / numChannels;
    const bool written = sf_writef_double(handle, samples.data(), frames) == frames;
    return sf_close(handle) == 0 && written;
}

/** Uniform noise, different on each channel. */
inline std::vector<double> noiseSamples(int numChannels, juce::int64 numFrames, double amplitude,
                                        unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<double> samples((size_t)(numFrames * numChannels));
    for (auto& x : samples)
        x = uniform(random);
    return samples;
}

/** The same sine on every channel. */
inline std::vector<double> sineSamples(int numChannels, juce::int64 numFrames, double amplitude,
                                       double frequency, double sampleRate)
{
    std::vector<double> samples((size_t)(numFrames * numChannels));
    for (juce::int64 i = 0; i < numFrames; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            samples[(size_t)(i * numChannels + ch)] =
                amplitude * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * (double)i /
                                     sampleRate);
    return samples;
}

/** A folder of its own for one test, removed with everything in it. */
struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile("velq-cli-e2e");

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File operator/(const char* name) const { return folder.getChildFile(name); }
    juce::String path(const char* name) const
    {
        return folder.getChildFile(name).getFullPathName();
    }
};

/** The arguments one after the other. */
inline juce::StringArray joinArguments(std::initializer_list<juce::StringArray> parts)
{
    juce::StringArray all;
    for (const auto& part : parts)
        all.addArray(part);
    return all;
}

/** "latency: 49 samples..." -> 49 */
inline int printedLatency(const juce::String& output)
{
    return output.fromFirstOccurrenceOf("latency: ", false, false).getIntValue();
}
} // namespace velq::test
