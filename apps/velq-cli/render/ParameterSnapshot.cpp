/*
 * Copies parameter values from one processor to another by their position in the parameter list,
 * so both need the same parameters in the same order.
 */
#include "render/ParameterSnapshot.h"

namespace velq::cli
{
ParameterSnapshot ParameterSnapshot::of(juce::AudioProcessor& processor)
{
    ParameterSnapshot snapshot;
    for (auto* parameter : processor.getParameters())
        snapshot.normalisedValues.push_back(parameter->getValue());
    return snapshot;
}

void ParameterSnapshot::applyTo(juce::AudioProcessor& processor) const
{
    // The values are the normalised ones getValue returned, not figures in dB or percent.
    const auto& parameters = processor.getParameters();
    jassert((size_t)parameters.size() == normalisedValues.size());
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost(normalisedValues[(size_t)i]);
}
} // namespace velq::cli
