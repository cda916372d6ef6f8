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

/** Moves every parameter to a legal value away from its default, so that any change a
    failed load makes shows. Legal: a switch holds exactly 0 or 1, as after any load. */
inline void setAwayFromDefaults(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
        {
            const auto target = ranged->getDefaultValue() < 0.5f ? 0.7f : 0.3f;
            ranged->setValueNotifyingHost(ranged->convertTo0to1(ranged->convertFrom0to1(target)));
        }
}
} // namespace velq::fuzz
