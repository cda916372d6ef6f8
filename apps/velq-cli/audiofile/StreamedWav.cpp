/*
 * Builds the header of a WAV that cannot be revisited once sent, and names the raw format for the
 * samples that follow it. Block size, byte rate and chunk sizes all come from the same sample
 * width, so header and samples agree as long as both functions get the same wavFormat.
 */
#include "audiofile/StreamedWav.h"

#include <sndfile.h>

namespace velq::cli::streamedwav
{
namespace
{
constexpr juce::uint16 pcmTag = 1, floatTag = 3;
constexpr juce::uint32 pcmFmtSize = 16, floatFmtSize = 18; // float adds an empty extension
constexpr juce::uint32 factChunkSize = 4;
constexpr juce::uint32 unknownSize = 0xffffffff;

bool isFloat(int wavFormat)
{
    const auto subtype = wavFormat & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

int bytesPerSample(int wavFormat)
{
    switch (wavFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_U8:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 4; // 32-bit integer and float
    }
}

void chunkHeader(juce::MemoryOutputStream& out, const char* id, juce::uint32 size)
{
    out.write(id, 4);
    // The cast keeps the bits, so sizes from 2 GiB up and 0xffffffff come out unchanged.
    out.writeInt((int)size);
}
} // namespace

int bytesPerFrame(int wavFormat, int numChannels)
{
    return bytesPerSample(wavFormat) * numChannels;
}

juce::MemoryBlock header(int wavFormat, int numChannels, double sampleRate,
                         std::optional<juce::int64> numFrames)
{
    const auto blockAlign = bytesPerFrame(wavFormat, numChannels);
    const bool floating = isFloat(wavFormat);
    const auto fmtSize = floating ? floatFmtSize : pcmFmtSize;
    // The -1 is only a placeholder: without numFrames, `sized` is false and no size computed from
    // it is written.
    const juce::int64 dataBytes = numFrames ? *numFrames * blockAlign : -1;
    // What follows "RIFF" and its size: "WAVE", the chunks, the data and its pad byte.
    const juce::int64 riffBytes =
        4 + (8 + fmtSize) + (floating ? 8 + factChunkSize : 0) + 8 + dataBytes + (dataBytes % 2);
    // Strictly below, as 0xffffffff itself means unknown. All size fields switch together, so a
    // header never mixes real and unknown lengths.
    const bool sized = numFrames && riffBytes < (juce::int64)unknownSize;

    juce::MemoryOutputStream out; // little-endian, as WAV is
    chunkHeader(out, "RIFF", sized ? (juce::uint32)riffBytes : unknownSize);
    out.write("WAVE", 4);
    chunkHeader(out, "fmt ", fmtSize);
    out.writeShort((short)(floating ? floatTag : pcmTag));
    out.writeShort((short)numChannels);
    out.writeInt((int)sampleRate);
    out.writeInt((int)(sampleRate * blockAlign));
    out.writeShort((short)blockAlign);
    out.writeShort((short)(8 * bytesPerSample(wavFormat)));
    if (floating)
    {
        // The length of the empty extension, the two bytes by which the float fmt chunk exceeds
        // the PCM one.
        out.writeShort(0);
        chunkHeader(out, "fact", factChunkSize);
        out.writeInt(sized ? (int)*numFrames : (int)unknownSize);
    }
    chunkHeader(out, "data", sized ? (juce::uint32)dataBytes : unknownSize);
    return out.getMemoryBlock();
}

int rawFormatFor(int wavFormat)
{
    // Only the container changes; the sample type stays, and the byte order is fixed to match the
    // header.
    return SF_FORMAT_RAW | (wavFormat & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
}
} // namespace velq::cli::streamedwav
