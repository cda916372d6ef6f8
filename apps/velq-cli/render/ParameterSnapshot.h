#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velq::cli
{
/** Every parameter value of a processor, taken once (after the preset and the "--set"
    values are applied) and handed to each processor of a render, whatever thread it
    runs on. */
class ParameterSnapshot
{
public:
    static ParameterSnapshot of(juce::AudioProcessor& processor);

    /** Sets a processor of the same kind to the snapshot's values. */
    void applyTo(juce::AudioProcessor& processor) const;

private:
    std::vector<float> normalisedValues;
};
} // namespace velq::cli
