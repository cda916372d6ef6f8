#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velq::cli
{
/** The average bitrate of a coded audio file in kb/s: its size over its duration, without
    the ID3 tags (and the cover pictures in them) an MP3 may carry at its start and end.
    Nothing when the file or its duration is empty. */
std::optional<double> averageBitrateKbps(juce::InputStream& file, juce::int64 numFrames,
                                         double sampleRate);

/** The nominal bitrate in kb/s an Ogg Vorbis file states in its header (the one its encoder
    aimed at); nothing for other files or where it states none. */
std::optional<double> statedVorbisBitrateKbps(juce::InputStream& file);
} // namespace velq::cli
