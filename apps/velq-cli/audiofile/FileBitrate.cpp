#include "audiofile/FileBitrate.h"

#include <algorithm>

namespace velq::cli
{
namespace
{
constexpr int id3v2HeaderSize = 10;
constexpr int id3v2FooterFlag = 0x10;
constexpr int id3v1Size = 128;

/** The bytes of an ID3v2 tag at the start: "ID3", version, flags, then the size in four
    7-bit bytes, not counting the header (nor the footer, if the flags announce one). */
juce::int64 leadingTagSize(juce::InputStream& stream)
{
    juce::uint8 header[id3v2HeaderSize]{};
    if (!stream.setPosition(0) || stream.read(header, id3v2HeaderSize) != id3v2HeaderSize ||
        header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return 0;
    juce::int64 size = 0;
    for (int i = 6; i < id3v2HeaderSize; ++i)
        size = (size << 7) | (header[i] & 0x7f);
    const bool hasFooter = (header[5] & id3v2FooterFlag) != 0;
    return id3v2HeaderSize + size + (hasFooter ? id3v2HeaderSize : 0);
}

/** The 128 bytes of an ID3v1 tag at the end, which begins "TAG". */
juce::int64 trailingTagSize(juce::InputStream& stream, juce::int64 fileSize)
{
    char start[3]{};
    if (fileSize < id3v1Size || !stream.setPosition(fileSize - id3v1Size) ||
        stream.read(start, 3) != 3)
        return 0;
    return start[0] == 'T' && start[1] == 'A' && start[2] == 'G' ? id3v1Size : 0;
}

} // namespace

std::optional<double> averageBitrateKbps(juce::InputStream& file, juce::int64 numFrames,
                                         double sampleRate)
{
    const auto fileSize = file.getTotalLength();
    if (fileSize <= 0 || numFrames <= 0 || sampleRate <= 0.0)
        return std::nullopt;
    const auto audioBytes = fileSize - leadingTagSize(file) - trailingTagSize(file, fileSize);
    if (audioBytes <= 0)
        return std::nullopt;
    const auto seconds = (double)numFrames / sampleRate;
    return (double)audioBytes * 8.0 / seconds / 1000.0;
}

std::optional<double> statedVorbisBitrateKbps(juce::InputStream& file)
{
    // The identification header that opens a Vorbis stream, within the first Ogg page:
    // packet type 1, "vorbis", then version (4 bytes), channels (1), sample rate (4),
    // maximum (4) and nominal bitrate (4), little-endian.
    constexpr char marker[] = "\x01vorbis";
    constexpr int markerSize = sizeof(marker) - 1;
    constexpr int nominalOffset = markerSize + 4 + 1 + 4 + 4;
    constexpr int searchedBytes = 512;
    juce::MemoryBlock start;
    if (!file.setPosition(0) || file.readIntoMemoryBlock(start, searchedBytes) == 0)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(start.getData());
    for (int at = 0; at + nominalOffset + 4 <= (int)start.getSize(); ++at)
        if (std::equal(marker, marker + markerSize, bytes + at))
        {
            const auto nominal = (int)juce::ByteOrder::littleEndianInt(bytes + at + nominalOffset);
            return nominal > 0 ? std::optional<double>(nominal / 1000.0) : std::nullopt;
        }
    return std::nullopt;
}
} // namespace velq::cli
