#pragma once

#include "processor/ParameterLayout.h"
#include "processor/VelqAudioProcessor.h"

#include <vector>

namespace velq::cli::measure
{
/** The real plug-in rendering offline, the way a host's export drives it: non-real-time
    mode (so "osRender" chooses the oversampling), set up only through its parameters,
    fed in host blocks. */
class ProcessorRig
{
public:
    /** assignments are "id=value" in the parameters' own units. */
    ProcessorRig(double sampleRate, const juce::StringArray& assignments);

    /** Feeds the signal to both channels and returns the left channel's output. */
    std::vector<double> process(const std::vector<float>& signal);

    /** The last captureLength output samples of a sine, once the drive, the filters and the
        DC blockers have settled. */
    std::vector<double> steadySineOutput(double toneHz, double peakDbfs, int captureLength);

    int latencySamples() const { return processor.getLatencySamples(); }

    static constexpr int blockSize = 512;

private:
    VelqAudioProcessor processor;
    double sampleRate;
};

/** "osRender=<index>" for an oversampling choice as the user names it ("off", "2x", ...). */
juce::String renderOversamplingAssignment(const juce::String& choice);

/** The oversampling choices in menu order, as the user names them. */
const juce::StringArray& oversamplingChoiceNames();

/** Side "a" (the left channel) saturating with a character (0 "Cream", 1 "Grit") at a
    drive, rendered with an oversampling choice; everything else at its default. */
juce::StringArray saturationSetup(int character, double driveDb, const juce::String& oversampling);

/** The saturation characters in menu order ("cream", "grit"), as the data names them. */
const juce::StringArray& characterNames();
} // namespace velq::cli::measure
