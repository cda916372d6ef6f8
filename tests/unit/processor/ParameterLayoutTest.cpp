/*
 * Pins the processor's host-visible parameters to a hand-written table, and the lists and labels
 * built around them to fixed values. Tests that need a processor build their own, so parameter
 * changes in one cannot reach another. Row order carries meaning: the table is compared with
 * getParameters() by index, and the last test relies on the same creation order to pair raw values
 * with identifiers.
 */
#include "processor/RawParameterValues.h"
#include "processor/VelqAudioProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// One row of the contract. Range and default are in the parameter's own units, not normalised to
// 0..1; for a choice they are item indices, so aLowFreq with 0, 7, 3 has eight items and starts on
// the fourth.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* kind;
    float min, max, defaultValue;
    int version;
};

// The host-visible contract: identifiers, names, ranges and defaults in creation order.
const ExpectedParameter expectedParameters[] = {
    {"eqMode", "EQ Mode", "choice", 0, 1, 0, 0},
    {"satMode", "Sat Mode", "choice", 0, 1, 0, 0},
    {"osRealtime", "Realtime OS", "choice", 0, 3, 1, 0},
    {"osRender", "Render OS", "choice", 0, 3, 2, 0},
    {"inputTrim", "Input", "float", -12, 12, 0, 0},
    {"autoGain", "Autogain", "bool", 0, 1, 1, 0},
    {"eqBypass", "EQ In", "bool", 0, 1, 0, 1},
    {"satBypass", "Sat In", "bool", 0, 1, 0, 1},
    {"eqLink", "EQ Link", "bool", 0, 1, 1, 0},
    {"satLink", "Sat Link", "bool", 0, 1, 1, 0},
    {"bypass", "Bypass", "bool", 0, 1, 0, 0},
    {"vintage", "Vintage", "bool", 0, 1, 0, 0},
    {"aLowGain", "L/M LF", "float", -6, 6, 0, 0},
    {"aLowFreq", "L/M LF Freq", "choice", 0, 7, 3, 0},
    {"aHighGain", "L/M HF", "float", -6, 6, 0, 0},
    {"aHighFreq", "L/M HF Freq", "choice", 0, 7, 4, 0},
    {"aDrive", "L/M Drive", "float", 0, 18, 0, 0},
    {"aSatType", "L/M Type", "choice", 0, 1, 0, 0},
    {"aMix", "L/M Mix", "float", 0, 100, 100, 0},
    {"aOutputTrim", "L/M Output", "float", -16, 16, 0, 0},
    {"bLowGain", "R/S LF", "float", -6, 6, 0, 0},
    {"bLowFreq", "R/S LF Freq", "choice", 0, 7, 3, 0},
    {"bHighGain", "R/S HF", "float", -6, 6, 0, 0},
    {"bHighFreq", "R/S HF Freq", "choice", 0, 7, 4, 0},
    {"bDrive", "R/S Drive", "float", 0, 18, 0, 0},
    {"bSatType", "R/S Type", "choice", 0, 1, 0, 0},
    {"bMix", "R/S Mix", "float", 0, 100, 100, 0},
    {"bOutputTrim", "R/S Output", "float", -16, 16, 0, 0},
};

// The three JUCE classes are siblings, none derived from another, so the order of the casts does
// not matter. A null pointer or another type gives "other", which matches no row.
juce::String kindOf(const juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<const juce::AudioParameterChoice*>(p) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterBool*>(p) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterFloat*>(p) != nullptr)
        return "float";
    return "other";
}
} // namespace

TEST(ParameterLayout, MatchesTheTableInOrder)
{
    VelqAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch: the loop indexes the table by the processor's count and
    // would read past its end if there were more parameters than rows.
    ASSERT_EQ(parameters.size(), (int)std::size(expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(p->getParameterID(), expected.id);
        EXPECT_EQ(p->getName(100), expected.name);
        EXPECT_EQ(kindOf(p), expected.kind);
        EXPECT_EQ(p->getNormalisableRange().start, expected.min);
        EXPECT_EQ(p->getNormalisableRange().end, expected.max);
        // getDefaultValue is normalised, so it is converted back first: inputTrim's 0.5 on -12..12
        // gives 0.
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ(p->getVersionHint(), expected.version);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        if (kindOf(p) == "float")
        {
            EXPECT_FLOAT_EQ(p->getNormalisableRange().interval, 0.1f);
            EXPECT_EQ(p->getNormalisableRange().skew, 1.0f);
        }
    }
}

TEST(ParameterLayout, FrequencyChoicesShowTheTabledLabels)
{
    VelqAudioProcessor processor;
    auto* low = dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter("aLowFreq"));
    auto* high =
        dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter("bHighFreq"));
    ASSERT_TRUE(low != nullptr && high != nullptr);
    EXPECT_EQ(low->choices.joinIntoString(","), "74,84,98,116,131,166,230,361");
    EXPECT_EQ(high->choices.joinIntoString(","), "1.6k,1.8k,2.1k,2.5k,3.4k,4.8k,7.1k,18k");
    // A new processor sits at its defaults: index 3 of the low list is 116, index 4 of the high
    // list is 3.4k.
    EXPECT_EQ(low->getCurrentChoiceName(), "116");
    EXPECT_EQ(high->getCurrentChoiceName(), "3.4k");
    EXPECT_EQ(velq::ui::lowFreqLabels, low->choices);
    EXPECT_EQ(velq::ui::highFreqLabels, high->choices);
}

// The unit is chosen before rounding, so 999.5 gives "1000" and not "1k". From 1000 Hz on, one
// decimal of kHz is kept and a zero decimal dropped: 1650 is 1.65 and becomes 1.7k, 18049 becomes
// 18k, 18050 becomes 18.1k.
TEST(ParameterLayout, ShelfFrequencyLabelRoundsHalvesAwayFromZero)
{
    const std::pair<float, const char*> cases[] = {
        {74.0f, "74"},     {116.4f, "116"},   {116.5f, "117"},     {999.4f, "999"},
        {999.5f, "1000"},  {1000.0f, "1k"},   {1600.0f, "1.6k"},   {1650.0f, "1.7k"},
        {18000.0f, "18k"}, {18049.0f, "18k"}, {18050.0f, "18.1k"}, {123456.0f, "123.5k"},
    };
    for (const auto& [hz, label] : cases)
        EXPECT_EQ(velq::shelfFrequencyLabel(hz), label) << hz;
}

TEST(ParameterLayout, HostSeesDefaultTextsOfEachKind)
{
    VelqAudioProcessor processor;
    EXPECT_EQ(processor.apvts.getParameter("autoGain")->getCurrentValueAsText(), "On");
    EXPECT_EQ(processor.apvts.getParameter("bypass")->getCurrentValueAsText(), "Off");
    EXPECT_EQ(processor.apvts.getParameter("osRender")->getCurrentValueAsText(), "4x");
    EXPECT_EQ(processor.apvts.getParameter("aMix")->getCurrentValueAsText(), "100.0");
}

TEST(ParameterLayout, DerivedListsAndRawValuesFollowTheTables)
{
    VelqAudioProcessor processor;
    juce::StringArray hostOrder;
    for (auto* p : processor.getParameters())
        hostOrder.add(dynamic_cast<juce::RangedAudioParameter*>(p)->getParameterID());
    EXPECT_EQ(velq::parameterIds(), hostOrder);
    EXPECT_EQ(velq::numParameters, hostOrder.size());
    EXPECT_EQ(velq::parameterIdsWhere(true),
              juce::StringArray("osRealtime", "osRender", "eqBypass", "satBypass", "bypass"));
    // The table's 28 parameters less the five listed above.
    EXPECT_EQ(velq::parameterIdsWhere(false).size(), 23);

    // Each enumerator of the raw-value cache reads its own parameter and no other.
    velq::RawParameterValues raw;
    raw.cache(processor.apvts);
    // Globals first, then the side parameters for side 0 and side 1, so index j here is the same
    // parameter as hostOrder[j].
    auto readAll = [&raw]
    {
        std::vector<float> values; // in creation order
        for (const auto& p : velq::globalParameters)
            values.push_back(raw.get(p.which));
        for (int side = 0; side < velq::numSides; ++side)
            for (const auto& p : velq::sideParameters)
                values.push_back(raw.get(p.which, side));
        return values;
    };
    for (int i = 0; i < hostOrder.size(); ++i)
    {
        // Read anew in each round, because earlier parameters stay where they were moved.
        const auto before = readAll();
        auto* parameter = processor.apvts.getParameter(hostOrder[i]);
        // Jumps to the farther end of the range, which changes the value wherever it stood:
        // aLowFreq at 3/7 goes to item 7, inputTrim at 0.5 goes to -12.
        parameter->setValueNotifyingHost(parameter->getValue() < 0.5f ? 1.0f : 0.0f);
        const auto after = readAll();
        for (size_t j = 0; j < after.size(); ++j)
            EXPECT_EQ(after[j] != before[j], j == (size_t)i) << hostOrder[i] << " at " << j;
    }
}
