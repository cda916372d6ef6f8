/*
 * Gives the audio thread finite, in-range parameter values. The cache call fills one slot per
 * table entry with the tree's atomic and its legal limits, and has to run before any read, because
 * a slot's raw pointer starts out null. The getters all end in Slot::read, which loads, clamps and
 * remembers the value.
 */
#include "RawParameterValues.h"

#include <cmath>

namespace velq
{

template <typename Which>
RawParameterValues::Slot RawParameterValues::makeSlot(juce::AudioProcessorValueTreeState& state,
                                                      const juce::String& id,
                                                      const ParameterDefinition<Which>& definition)
{
    Slot slot;
    slot.raw = state.getRawParameterValue(id);
    jassert(slot.raw != nullptr);
    switch (definition.kind)
    {
        case ParameterKind::continuous:
            slot.lowest = definition.minimum;
            slot.highest = definition.maximum;
            break;
        case ParameterKind::choice:
            // lowest stays 0 for choices and toggles, so a choice of 4 items is held to 0 to 3.
            slot.highest = (float)(definition.items().size() - 1);
            break;
        case ParameterKind::toggle:
            slot.highest = 1.0f;
            break;
    }
    slot.lastLegal = definition.defaultValue;
    return slot;
}

void RawParameterValues::cache(juce::AudioProcessorValueTreeState& state)
{
    for (const auto& p : globalParameters)
        global[(size_t)p.which] = makeSlot(state, p.id, p);
    for (int side = 0; side < numSides; ++side)
        for (const auto& p : sideParameters)
            sides[(size_t)side][(size_t)p.which] = makeSlot(state, ids::side(side, p.id), p);
}

float RawParameterValues::Slot::read() const noexcept
{
    const auto value = raw->load(std::memory_order_relaxed);
    // With limits of 0 to 10, a raw 12 reads as 10, and a NaN right after it reads as 10 again.
    if (std::isfinite(value))
        lastLegal = juce::jlimit(lowest, highest, value);
    return lastLegal;
}

float RawParameterValues::get(GlobalParameter which) const noexcept
{
    return global[(size_t)which].read();
}

float RawParameterValues::get(SideParameter which, int side) const noexcept
{
    return sides[(size_t)side][(size_t)which].read();
}

float RawParameterValues::getLinked(SideParameter which, int side) const noexcept
{
    // The table is indexed by the enum, so its entries must stand in the enum's order.
    const auto& group = sideParameters[(size_t)which].linkGroup;
    const bool followsSideA = side == 1 && group.has_value() && isOn(linkSwitchOf(*group));
    return get(which, followsSideA ? 0 : side);
}

} // namespace velq
