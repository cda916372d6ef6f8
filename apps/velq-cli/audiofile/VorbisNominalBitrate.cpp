/*
 * Sets up a libvorbis encoder just far enough to read the nominal bitrate it states, without
 * encoding any audio.
 */
#include "audiofile/VorbisNominalBitrate.h"

#include <vorbis/vorbisenc.h>

namespace velq::cli
{
std::optional<double> vorbisNominalBitrateKbps(int numChannels, double sampleRate, double quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    const bool set =
        vorbis_encode_init_vbr(&info, numChannels, (long)sampleRate, (float)quality) == 0;
    // Copied before vorbis_info_clear, which wipes the struct.
    const auto nominal = info.bitrate_nominal;
    vorbis_info_clear(&info);
    if (!set || nominal <= 0)
        return std::nullopt;
    return (double)nominal / 1000.0;
}
} // namespace velq::cli
