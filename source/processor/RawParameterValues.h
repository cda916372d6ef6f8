#pragma once

#include "ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace velq
{

/** The atomic raw value of every parameter of the tables, looked up once in the parameter
    tree, so that the audio thread reads values without a lookup or a lock.

    Every value read is a legal one: a host can store NaN in a parameter (LV2 control
    ports arrive unchecked, setValue(NaN) passes JUCE's range clamp), and a single NaN would
    poison filter states for good. A value that is not finite reads as the last finite
    value seen (the default before any), and finite values are kept within the parameter's
    range. Reading remembers that value, so only the audio thread reads (or prepare, while
    it is stopped). */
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

    /** The value a side runs with: side "b" reads side "a"'s value while the parameter's link
        group is linked. */
    float getLinked(SideParameter which, int side) const noexcept;
    int linkedChoiceIndex(SideParameter which, int side) const noexcept
    {
        return (int)getLinked(which, side);
    }

private:
    struct Slot
    {
        std::atomic<float>* raw = nullptr;
        float lowest = 0.0f, highest = 0.0f;
        mutable float lastLegal = 0.0f;

        float read() const noexcept;
    };

    template <typename Which>
    static Slot makeSlot(juce::AudioProcessorValueTreeState& state, const juce::String& id,
                         const ParameterDefinition<Which>& definition);

    std::array<Slot, numGlobalParameters> global{};
    std::array<std::array<Slot, numSideParameters>, numSides> sides{};
};

} // namespace velq
