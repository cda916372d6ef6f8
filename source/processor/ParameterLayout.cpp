#include "ParameterLayout.h"

#include <cmath>

namespace velq
{
juce::String ids::side(int sideIndex, const char* baseId)
{
    return juce::String(sidePrefixes[(size_t)juce::jlimit(0, 1, sideIndex)]) + baseId;
}

std::string shelfFrequencyLabel(float frequencyHz)
{
    if (frequencyHz < 1000.0f)
        return std::to_string((long long)std::lround(frequencyHz));

    const auto tenths = (long long)std::lround(frequencyHz / 100.0f);
    const auto whole = tenths / 10;
    const auto digit = tenths % 10;
    auto text = std::to_string(whole);
    if (digit != 0)
        text += "." + std::to_string(digit);
    return text + "k";
}

const juce::StringArray& parameterIds()
{
    static const juce::StringArray list = []
    {
        juce::StringArray result{ids::eqMode,    ids::satMode,  ids::osRealtime, ids::osRender,
                                 ids::inputTrim, ids::autoGain, ids::eqBypass,   ids::satBypass,
                                 ids::eqLink,    ids::satLink,  ids::bypass,     ids::vintage};
        for (int s = 0; s < numSides; ++s)
            for (auto* base : {ids::lowGain, ids::lowFreq, ids::highGain, ids::highFreq, ids::drive,
                               ids::satType, ids::mix, ids::outputTrim})
                result.add(ids::side(s, base));
        return result;
    }();
    return list;
}

namespace ui
{
const juce::StringArray lowFreqLabels = shelfFrequencyLabels(lowShelfFrequenciesHz);
const juce::StringArray highFreqLabels = shelfFrequencyLabels(highShelfFrequenciesHz);
} // namespace ui
} // namespace velq
