/*
 * Holds the one table from which the knobs of both sides are built, bound, styled, placed and
 * given their texts. Each row names its slider and attachment through member pointers, so the same
 * row applies to either side's SideControls, and valueTextOf() turns a row into the function that
 * writes the knob's text.
 */
#include "SideControls.h"

#include "processor/ParameterLayout.h"
#include "widgets/StyleFlags.h"

#include <cmath>

namespace velq::editor
{
std::array<juce::Slider*, sideKnobCount> SideControls::knobs()
{
    std::array<juce::Slider*, sideKnobCount> result{};
    for (size_t i = 0; i < sideKnobCount; ++i)
        result[i] = &(this->*sideKnobs()[i].slider);
    return result;
}

const std::array<SideKnobDescription, sideKnobCount>& sideKnobs()
{
    namespace flags = velq::ui::flags;
    using S = SideControls;
    const auto* large = &flags::largeCreamKnob;
    const auto* small = &flags::smallCreamKnob;
    const auto* combo = &flags::knobCombo;
    // Built on the first call and kept for the life of the program, so callers may hold references
    // to its rows.
    static const auto table = [=]
    {
        // clang-format off
        std::array<SideKnobDescription, sideKnobCount> rows{{
            {&S::lowGain, &S::lowGainAttachment, ids::lowGain, large, nullptr, decibelText, 0.0,
             Engraving::scaleWithEnds, {{{21, 508, 176, 176}, {216, 508, 176, 176}}}},
            {&S::lowFreq, &S::lowFreqAttachment, ids::lowFreq, combo, &ui::lowFreqLabels, nullptr,
             0.0, Engraving::steps, {{{56, 385, 106, 106}, {251, 385, 106, 106}}}},
            {&S::highGain, &S::highGainAttachment, ids::highGain, large, nullptr, decibelText, 0.0,
             Engraving::scaleWithEnds, {{{21, 72, 176, 176}, {216, 72, 176, 176}}}},
            {&S::highFreq, &S::highFreqAttachment, ids::highFreq, combo, &ui::highFreqLabels, nullptr,
             0.0, Engraving::steps, {{{56, 265, 106, 106}, {251, 265, 106, 106}}}},
            {&S::drive, &S::driveAttachment, ids::drive, large, nullptr, decibelText, 0.0,
             Engraving::scale, {{{435, 332, 176, 176}, {631, 332, 176, 176}}}},
            {&S::mix, &S::mixAttachment, ids::mix, small, nullptr, percentText, 100.0,
             Engraving::none, {{{427, 530, 106, 106}, {623, 530, 106, 106}}}},
            {&S::outputTrim, &S::outputTrimAttachment, ids::outputTrim, small, nullptr, decibelText,
             0.0, Engraving::none, {{{513, 530, 106, 106}, {709, 530, 106, 106}}}},
        }};
        // clang-format on
        for (auto& row : rows)
            row.group = *linkGroupOf(row.idBase);
        // By now each row has its link group, looked up from its id base rather than typed into
        // the table; the lookup must succeed, since its result is dereferenced.
        return rows;
    }();
    return table;
}

juce::String plainText(double value)
{
    return juce::String(value, 1);
}

juce::String decibelText(double value)
{
    return plainText(value) + " dB";
}

juce::String percentText(double value)
{
    // The value is already a percentage: 100.0 gives "100.0%", with no scaling.
    return plainText(value) + "%";
}

std::function<juce::String(double)> valueTextOf(const SideKnobDescription& knob)
{
    if (knob.steps == nullptr)
        return knob.valueText;
    // The function refers to the label list without copying it, so the list must outlive every
    // slider that uses the function.
    return [&labels = *knob.steps](double value)
    {
        if (labels.isEmpty())
            return juce::String();
        // With four labels, 1.4 picks index 1, 2.5 rounds to 3, and 7.0 is held at 3.
        const auto index = juce::jlimit(0, labels.size() - 1, (int)std::round(value));
        return labels[index];
    };
}
} // namespace velq::editor
