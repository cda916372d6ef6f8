#include "RawParameterValues.h"

namespace velq
{

void RawParameterValues::cache(juce::AudioProcessorValueTreeState& state)
{
    auto lookUp = [&state](const juce::String& id)
    {
        auto* value = state.getRawParameterValue(id);
        jassert(value != nullptr);
        return value;
    };
    for (const auto& p : globalParameters)
        global[(size_t)p.which] = lookUp(p.id);
    for (int side = 0; side < numSides; ++side)
        for (const auto& p : sideParameters)
            sides[(size_t)side][(size_t)p.which] = lookUp(ids::side(side, p.id));
}

float RawParameterValues::get(GlobalParameter which) const noexcept
{
    return global[(size_t)which]->load(std::memory_order_relaxed);
}

float RawParameterValues::get(SideParameter which, int side) const noexcept
{
    return sides[(size_t)side][(size_t)which]->load(std::memory_order_relaxed);
}

} // namespace velq
