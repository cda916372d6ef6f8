/*
 * Derives the host layout and the identifier lists from the two parameter tables, and supplies the
 * choice texts and index conversions that go with them. forEachParameter is the single walk over
 * the tables, so makeParameterLayout, parameterIds and parameterIdsWhere agree on order and
 * identifiers. Choice texts are fetched through functions while the layout is being built.
 */
#include "ParameterLayout.h"

#include <cmath>

namespace velq
{
// Out-of-range sides are clamped rather than rejected: -1 gives the "a" prefix and 5 gives "b".
juce::String ids::side(int sideIndex, const char* baseId)
{
    return juce::String(sidePrefixes[(size_t)juce::jlimit(0, 1, sideIndex)]) + baseId;
}

std::string shelfFrequencyLabel(float frequencyHz)
{
    if (frequencyHz < 1000.0f)
        return std::to_string((long long)std::lround(frequencyHz));

    // Rounds to tenths of a kilohertz in whole numbers: 1600 Hz gives 16, hence "1.6k", while
    // 18000 Hz gives 180, whose zero digit is dropped to leave "18k".
    const auto tenths = (long long)std::lround(frequencyHz / 100.0f);
    const auto whole = tenths / 10;
    const auto digit = tenths % 10;
    auto text = std::to_string(whole);
    if (digit != 0)
        text += "." + std::to_string(digit);
    return text + "k";
}

namespace ui
{
// Built during static initialisation, so other source files must not read these labels from their
// own static initialisers. The remaining choice lists are built on first call instead.
const juce::StringArray lowFreqLabels = shelfFrequencyLabels(lowShelfFrequenciesHz);
const juce::StringArray highFreqLabels = shelfFrequencyLabels(highShelfFrequenciesHz);
} // namespace ui

namespace choices
{
// An item's position is the parameter's value, here 0 for "L/R" and 1 for "M/S". Reordering any of
// these lists would change what saved choices mean.
const juce::StringArray& modes()
{
    static const juce::StringArray items{"L/R", "M/S"};
    return items;
}
const juce::StringArray& oversampling()
{
    static const juce::StringArray items{"Off", "2x", "4x", "8x"};
    return items;
}
const juce::StringArray& lowFrequencies()
{
    return ui::lowFreqLabels;
}
const juce::StringArray& highFrequencies()
{
    return ui::highFreqLabels;
}
const juce::StringArray& saturationTypes()
{
    static const juce::StringArray items{"Cream", "Grit"};
    return items;
}

juce::StringArray lowerCase(const juce::StringArray& items, const juce::String& prefix)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add(prefix + item.toLowerCase());
    return texts;
}
} // namespace choices

// The four items give a last slot of 2, so choice 3 maps to slot 2 and any larger index stays
// there.
int oversamplerSlotForChoice(int index)
{
    const auto lastSlot = choices::oversampling().size() - 2; // every item but "Off"
    return index <= 0 ? -1 : juce::jmin(index - 1, lastSlot);
}

int frequencyIndex(int choice)
{
    // A single clamp serves both shelves, which is valid only while their tables are equally long.
    // With eight rows, -1 becomes 0 and 9 becomes 7.
    static_assert(lowShelfFrequenciesHz.size() == highShelfFrequenciesHz.size());
    return juce::jlimit(0, (int)lowShelfFrequenciesHz.size() - 1, choice);
}

namespace
{
// Continuous values snap to this grid, so 74.44 becomes 74.4.
constexpr float floatStep = 0.1f;

// Takes the identifier and name separately from the definition because a side's row holds only the
// parts after the prefix and label. A choice row must supply an items function, which is called
// without a null check; the other kinds leave it unused.
template <typename Which>
std::unique_ptr<juce::RangedAudioParameter> createParameter(const ParameterDefinition<Which>& p,
                                                            const juce::String& id,
                                                            const juce::String& name)
{
    const juce::ParameterID parameterId{id, p.versionHint};
    switch (p.kind)
    {
        case ParameterKind::continuous:
            return std::make_unique<juce::AudioParameterFloat>(
                parameterId, name, juce::NormalisableRange<float>(p.minimum, p.maximum, floatStep),
                p.defaultValue);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice>(parameterId, name, p.items(),
                                                                (int)p.defaultValue);
        case ParameterKind::toggle:
            break;
    }
    return std::make_unique<juce::AudioParameterBool>(parameterId, name, p.defaultValue > 0.5f);
}

/** Calls visit(definition, identifier, host name) for every parameter in creation order. */
template <typename Visit> void forEachParameter(Visit&& visit)
{
    for (const auto& p : globalParameters)
        visit(p, juce::String(p.id), juce::String(p.name));
    // Each side's rows stay together: "aLowGain", named "L/M LF", starts side "a", and "bLowGain"
    // follows after all eight of its rows. With 12 global rows this makes 28 parameters.
    for (int side = 0; side < numSides; ++side)
        for (const auto& p : sideParameters)
            visit(p, ids::side(side, p.id), ids::sideLabels[(size_t)side] + juce::String(p.name));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    forEachParameter([&layout](const auto& p, const juce::String& id, const juce::String& name)
                     { layout.add(createParameter(p, id, name)); });
    return layout;
}

// Builds a new list on each call, so frequent callers should keep the result, as
// workflowParameterIds does. Passing true yields the five rows flagged as workflow, false the
// other 23 parameters.
juce::StringArray parameterIdsWhere(bool workflow)
{
    juce::StringArray result;
    forEachParameter(
        [&result, workflow](const auto& p, const juce::String& id, const juce::String&)
        {
            if (p.workflow == workflow)
                result.add(id);
        });
    return result;
}

const juce::StringArray& parameterIds()
{
    // The lambda runs once, on the first call; later calls return the same list.
    static const juce::StringArray list = []
    {
        juce::StringArray result;
        forEachParameter([&result](const auto&, const juce::String& id, const juce::String&)
                         { result.add(id); });
        return result;
    }();
    return list;
}
} // namespace velq
