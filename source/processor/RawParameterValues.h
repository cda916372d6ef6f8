#pragma once

#include "ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace velq
{

/** The atomic raw value of every parameter of the tables, looked up once in the parameter
    tree, so that the audio thread reads values without a lookup or a lock. */
class RawParameterValues
{
public:
    /** Looks every parameter up; each one of the tables must exist in the tree. */
    void cache(juce::AudioProcessorValueTreeState& state);

    float get(GlobalParameter which) const noexcept;
    float get(SideParameter which, int side) const noexcept;

    /** A switch is on above 0.5. */
    bool isOn(GlobalParameter which) const noexcept { return get(which) > 0.5f; }

    /** A choice's index: the raw value truncated toward zero. */
    int choiceIndex(GlobalParameter which) const noexcept { return (int)get(which); }
    int choiceIndex(SideParameter which, int side) const noexcept { return (int)get(which, side); }

private:
    std::array<std::atomic<float>*, numGlobalParameters> global{};
    std::array<std::array<std::atomic<float>*, numSideParameters>, numSides> sides{};
};

} // namespace velq
