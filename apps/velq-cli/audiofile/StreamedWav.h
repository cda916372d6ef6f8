#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velq::cli
{
/** A WAV file written to a pipe, front to back. libsndfile completes a WAV header after the
    audio, which a pipe does not allow, so velq-cli writes the header itself, with the
    length it knows before the render (or, where a stream of unstated length is rendered,
    the "unknown length" sizes 0xffffffff that ffmpeg writes and sox and ffmpeg read), and
    then has libsndfile write the samples headerless. */
namespace streamedwav
{
/** The header for a WAV format of libsndfile's (SF_FORMAT_WAV with a PCM or float sample
    type): RIFF, fmt (and for float a fact chunk), then the data chunk's header. */
juce::MemoryBlock header(int wavFormat, int numChannels, double sampleRate,
                         std::optional<juce::int64> numFrames);

/** The headerless libsndfile format that writes the samples of that WAV format. */
int rawFormatFor(int wavFormat);

/** The bytes of one frame. */
int bytesPerFrame(int wavFormat, int numChannels);
} // namespace streamedwav
} // namespace velq::cli
