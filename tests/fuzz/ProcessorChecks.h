#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

/** Parameter checks shared by the fuzz targets. */
namespace velq::fuzz
{
/** Every parameter's normalised value, in the processor's order. */
inline std::vector<float> normalisedValues(const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

inline bool allFiniteAndInRange(const std::vector<float>& values)
{
    for (auto value : values)
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
            return false;
    return true;
}

/** Moves every parameter to a value that is neither its default nor a range end, so
    that any change a failed load makes shows. */
inline void setAwayFromDefaults(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto target = parameter->getDefaultValue() < 0.5f ? 0.7f : 0.3f;
        parameter->setValueNotifyingHost(target);
    }
}
} // namespace velq::fuzz
