#pragma once

#include "render/RenderJob.h"

namespace velq::cli
{
/** The render command's arguments, checked. */
struct RenderOptions
{
    juce::Array<juce::File> inputs; // "render IN... --out-dir DIR"
    AudioPath input, output;        // "render IN OUT", where "-" is a standard stream
    juce::File outputFolder;
    juce::String outputExtension; // --format: of the outputs in DIR, or of the standard output
    bool force = false;
    int jobs = 1;
    bool quiet = false;
    bool json = false;
    bool rateCheck = false;
    RenderSettings settings;

    bool isBatch() const { return outputFolder != juce::File(); }
    /** Whether the audio goes to the standard output, and so the report to standard error. */
    bool writesAudioToStandardOutput() const { return output.isStandardStream(); }
};

/** Reads the render command's arguments; fails the command (one-line error) on anything
    that would fail every file alike: an unknown option, a bad value, an unknown parameter
    or preset, a missing output folder. */
RenderOptions parseRenderOptions(const juce::ArgumentList& args);

/** The usage lines and the full description of the render command, for the help. */
juce::String renderArgumentSummary();
juce::String renderDescription();
} // namespace velq::cli
