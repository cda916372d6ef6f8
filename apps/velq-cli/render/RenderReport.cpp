/*
 * Turns one RenderResult into a report, either aligned text for people or a single line of JSON
 * for scripts. Both forms draw on the same result but treat its figures differently: the text
 * prints fixed decimals and "-inf", while the JSON holds rounded numbers and null. Small helpers
 * format the parts and the two public functions join them in a fixed order. Nothing is printed
 * here; the caller gets a string.
 */
#include "render/RenderReport.h"

#include <cmath>

namespace velq::cli
{
namespace
{
/** "-23.0" with the given decimals, "-inf" for minus infinity. */
juce::String figure(double value, int decimals)
{
    return std::isfinite(value) ? juce::String(value, decimals) : juce::String("-inf");
}

juce::String levelRow(const juce::String& label, double input, double output,
                      const juce::String& unit)
{
    // The widths 16, 11 and 13 match the heading row in describeResultAsText, so change them
    // together. The unit counts towards the width: "-23.0 LUFS" is 10 characters and gets one
    // leading space in the input column.
    return label.paddedRight(' ', 16) + (figure(input, 1) + " " + unit).paddedLeft(' ', 11) +
           (figure(output, 1) + " " + unit).paddedLeft(' ', 13) + "\n";
}

juce::String latencyLine(const RenderResult& result)
{
    // With zero latency there is nothing to keep or remove, so latencyKept is not consulted.
    return "latency: " + juce::String(result.latencySamples) + " samples" +
           (result.latencySamples == 0 ? juce::String()
            : result.latencyKept       ? juce::String(", kept in the output")
                                 : juce::String(", removed (output aligned with the input)")) +
           "\n";
}

/** "FLAC 24-bit", or for a lossy output "MP3, constant bitrate 320 kb/s (...)". */
juce::String formatText(const RenderResult& result)
{
    return result.encoding ? result.format + ", " + result.encoding->describe() : result.format;
}

juce::var finiteOrNull(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    const auto scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

juce::var encodingAsJson(const LossyEncoding& encoding)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("bitrateMode", encoding.constantBitrate ? "constant" : "variable");
    // An absent kbps or quality stays in the object as null, so the set of keys does not depend on
    // the encoding.
    object->setProperty("kbps", encoding.kbps ? juce::var(*encoding.kbps) : juce::var());
    object->setProperty("quality",
                        encoding.quality ? finiteOrNull(*encoding.quality, 2) : juce::var());
    object->setProperty("compressionLevel", finiteOrNull(encoding.compressionLevel, 4));
    object->setProperty("reason", encoding.reason);
    return object;
}

juce::var levelsAsJson(const LevelFigures& levels, bool withSampleLevels)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("integratedLufs", finiteOrNull(levels.integratedLufs, 2));
    object->setProperty("loudnessRangeLu", finiteOrNull(levels.loudnessRangeLu, 2));
    object->setProperty("truePeakDbtp", finiteOrNull(levels.truePeakDbtp, 2));
    // Sample peak and RMS are asked for only on the output side, as in the text report.
    if (withSampleLevels)
    {
        object->setProperty("samplePeakDbfs", finiteOrNull(levels.samplePeakDbfs, 2));
        object->setProperty("rmsDbfs", finiteOrNull(levels.rmsDbfs, 2));
    }
    return object;
}
} // namespace

// Expects a successful result: succeeded() and error are not looked at here.
juce::String describeResultAsText(const RenderResult& result, bool withSpeed)
{
    const auto& in = result.inputLevels;
    const auto& out = result.outputLevels;
    // For example, 480000 frames at 48000 Hz are 10 s; rendered in 0.5 s, the speed line says
    // 20.0x.
    const auto audioSeconds = (double)result.lengthInFrames / result.sampleRate;
    auto text =
        result.input.describe() + " -> " + result.output.describe() + "\n" +
        "format: " + formatText(result) + ", " + juce::String(result.numChannels) +
        (result.numChannels == 1 ? " channel, " : " channels, ") +
        juce::String((int)result.sampleRate) + " Hz, " + juce::String(result.lengthInFrames) +
        " frames\n" + latencyLine(result) + juce::String("loudness").paddedRight(' ', 16) +
        juce::String("input").paddedLeft(' ', 11) + juce::String("output").paddedLeft(' ', 13) +
        "\n" + levelRow("integrated", in.integratedLufs, out.integratedLufs, "LUFS") +
        levelRow("range", in.loudnessRangeLu, out.loudnessRangeLu, "LU") +
        levelRow("true peak", in.truePeakDbtp, out.truePeakDbtp, "dBTP") +
        "output peak: " + figure(out.samplePeakDbfs, 2) + " dBFS\n" +
        "output rms: " + figure(out.rmsDbfs, 2) + " dBFS\n" + "needles at end: L/M " +
        juce::String(result.needles[0], 4) + ", R/S " + juce::String(result.needles[1], 4) +
        " (1.0 = 0 VU)\n";
    // Elapsed time is raised to at least 1e-9 s, so a reading of zero does not divide by zero.
    if (withSpeed)
        text << "speed: " << juce::String(audioSeconds / juce::jmax(result.elapsedSeconds, 1e-9), 1)
             << "x real time (" << juce::String(result.elapsedSeconds, 3) << " s for "
             << juce::String(audioSeconds, 3) << " s of audio)\n";
    return text;
}

juce::String describeResultAsJson(const RenderResult& result)
{
    auto* object = new juce::DynamicObject();
    // Wrapping the object in a var at once gives it a counted owner, so both returns release it.
    juce::var json(object);
    object->setProperty("input", result.input.asArgument());
    object->setProperty("output", result.output.asArgument());
    // A failed result ends after its paths and error, so a script must test for "error" before it
    // reads the levels.
    if (!result.succeeded())
    {
        object->setProperty("error", result.error);
        return juce::JSON::toString(json, true);
    }
    object->setProperty("format", result.format);
    if (result.encoding)
        object->setProperty("encoding", encodingAsJson(*result.encoding));
    object->setProperty("channels", result.numChannels);
    object->setProperty("sampleRate", (int)result.sampleRate);
    object->setProperty("frames", result.lengthInFrames);
    object->setProperty("latencySamples", result.latencySamples);
    object->setProperty("latencyKept", result.latencyKept);
    object->setProperty("inputLevels", levelsAsJson(result.inputLevels, false));
    object->setProperty("outputLevels", levelsAsJson(result.outputLevels, true));
    object->setProperty("needles", juce::Array<juce::var>{finiteOrNull(result.needles[0], 4),
                                                          finiteOrNull(result.needles[1], 4)});
    object->setProperty("seconds", finiteOrNull(result.elapsedSeconds, 3));
    return juce::JSON::toString(json, true);
}
} // namespace velq::cli
