#pragma once

#include "audiofile/LossyEncoding.h"
#include "audiofile/OutputFormat.h"
#include "render/ChangeSchedule.h"
#include "render/LevelMeter.h"
#include "render/ParameterSnapshot.h"
#include "render/RenderPlan.h"
#include "render/RenderProgress.h"

#include <array>
#include <optional>

namespace velq::cli
{
/** What every file of a render shares. */
struct RenderSettings
{
    ParameterSnapshot parameters;
    std::vector<TimedChange> changes;
    bool offline = false;     // the render oversampling choice, as a host's offline export
    bool keepLatency = false; // output as a host records it without compensation
    int blockSize = 512;
    int outputChannels = 0; // 0: as many as the input
    std::optional<SampleDepth> bits;
    QualityRequest quality; // of MP3, Vorbis and Opus outputs
};

/** What became of one file. */
struct RenderResult
{
    AudioPath input, output;
    juce::String error;  // empty when the file was rendered
    juce::String format; // "FLAC 24-bit", "MP3"
    std::optional<LossyEncoding> encoding;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 lengthInFrames = 0;
    int latencySamples = 0;
    bool latencyKept = false;
    LevelFigures inputLevels, outputLevels;
    std::array<float, 2> needles{}; // meter deflection at the end, 1.0 = 0 VU
    double elapsedSeconds = 0.0;

    bool succeeded() const { return error.isEmpty(); }
};

/** Renders one file with a processor of its own (so jobs may run on several threads at
    once) into a temporary file beside the output, moved over it only when complete (or
    straight into the standard output). By default the output lines up with the input sample
    for sample and has its length: the processor's latency is dropped from the start and made
    up by running it on past the end on silence. A mono file runs through both processor
    inputs and is written from the first output unless two output channels are asked for. A
    stream of unstated length is read until it ends. Never throws: a failure comes back as
    the result's error. */
RenderResult renderFile(const RenderSettings& settings, const RenderPlan& plan, int fileIndex,
                        RenderProgress& progress);
} // namespace velq::cli
