#pragma once

#include <optional>

namespace velq::cli
{
/** The nominal bitrate in kb/s that libvorbis states for a quality (0 to 1, as libsndfile's
    Vorbis encoder passes it on) at a channel count and sample rate; nothing where libvorbis
    states none (its 96 kHz modes) or does not encode that rate. */
std::optional<double> vorbisNominalBitrateKbps(int numChannels, double sampleRate, double quality);
} // namespace velq::cli
