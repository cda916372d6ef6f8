#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <string>

namespace velq
{
// Parameter identifiers are the public vocabulary of saved projects and presets:
// never rename one.
namespace ids
{
inline constexpr const char* eqMode = "eqMode";
inline constexpr const char* satMode = "satMode";
inline constexpr const char* osRealtime = "osRealtime";
inline constexpr const char* osRender = "osRender";
inline constexpr const char* inputTrim = "inputTrim";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* eqBypass = "eqBypass";
inline constexpr const char* satBypass = "satBypass";
inline constexpr const char* eqLink = "eqLink";
inline constexpr const char* satLink = "satLink";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* vintage = "vintage";

inline constexpr const char* lowGain = "LowGain";
inline constexpr const char* lowFreq = "LowFreq";
inline constexpr const char* highGain = "HighGain";
inline constexpr const char* highFreq = "HighFreq";
inline constexpr const char* drive = "Drive";
inline constexpr const char* satType = "SatType";
inline constexpr const char* mix = "Mix";
inline constexpr const char* outputTrim = "OutputTrim";

inline constexpr std::array<const char*, 2> sidePrefixes{"a", "b"};
inline constexpr std::array<const char*, 2> sideLabels{"L/M", "R/S"};

/** "a" + "Drive" -> "aDrive". */
juce::String side(int sideIndex, const char* baseId);
} // namespace ids

inline constexpr int numSides = 2;

inline constexpr std::array<float, 8> lowShelfFrequenciesHz{74.0f,  84.0f,  98.0f,  116.0f,
                                                            131.0f, 166.0f, 230.0f, 361.0f};
inline constexpr std::array<float, 8> highShelfFrequenciesHz{1600.0f, 1800.0f, 2100.0f, 2500.0f,
                                                             3400.0f, 4800.0f, 7100.0f, 18000.0f};

inline constexpr int defaultLowFreqIndex = 3;  // 116 Hz
inline constexpr int defaultHighFreqIndex = 4; // 3.4 kHz

/** "116" below 1 kHz, "1.6k" / "18k" above. */
std::string shelfFrequencyLabel(float frequencyHz);

template <std::size_t N> juce::StringArray shelfFrequencyLabels(const std::array<float, N>& table)
{
    juce::StringArray labels;
    for (auto hz : table)
        labels.add(shelfFrequencyLabel(hz));
    return labels;
}

namespace ui
{
extern const juce::StringArray lowFreqLabels;
extern const juce::StringArray highFreqLabels;
} // namespace ui

//==============================================================================
// Every parameter is declared once, in the two tables below. The host layout, the list of
// identifiers, their count, the raw-value cache of the signal path and the split into
// musical and workflow parameters are all derived from them.

enum class ParameterKind
{
    continuous, // juce::AudioParameterFloat, linear, step 0.1
    choice,     // juce::AudioParameterChoice; the value is the item index
    toggle      // juce::AudioParameterBool
};

namespace choices
{
const juce::StringArray& modes();
const juce::StringArray& oversampling();
const juce::StringArray& lowFrequencies();
const juce::StringArray& highFrequencies();
const juce::StringArray& saturationTypes();

/** Items as the faceplate writes them: in lower case, after an optional prefix
    ("Off" with "realtime " reads "realtime off"). */
juce::StringArray lowerCase(const juce::StringArray& items, const juce::String& prefix = {});
} // namespace choices

/** Oversampling choice index -> oversampler slot: "Off" (or less) is no slot (-1), then
    2x, 4x and 8x are slots 0, 1 and 2. */
int oversamplerSlotForChoice(int index);

/** A shelf-frequency choice index kept within the frequency tables. */
int frequencyIndex(int choice);

/** Global parameters in creation order; the enumerator is the row of globalParameters. */
enum class GlobalParameter
{
    eqMode,
    satMode,
    osRealtime,
    osRender,
    inputTrim,
    autoGain,
    eqBypass,
    satBypass,
    eqLink,
    satLink,
    bypass,
    vintage
};

/** Side "b" runs with side "a"'s values of a group's parameters while the group is linked. */
enum class LinkGroup
{
    eq,  // the shelves' gains and frequencies; switched by "eqLink"
    sat, // drive, mix and output trim; switched by "satLink"
};

/** The switch that links a group. */
constexpr GlobalParameter linkSwitchOf(LinkGroup group)
{
    return group == LinkGroup::eq ? GlobalParameter::eqLink : GlobalParameter::satLink;
}

/** Parameters each side has, in creation order; the enumerator is the row of sideParameters. */
enum class SideParameter
{
    lowGain,
    lowFreq,
    highGain,
    highFreq,
    drive,
    satType,
    mix,
    outputTrim
};

template <typename Which> struct ParameterDefinition
{
    Which which;
    /** The identifier, or for a side's parameter the base after the side prefix. */
    const char* id;
    /** The host name, or for a side's parameter the suffix after the side label. */
    const char* name;
    ParameterKind kind;
    float minimum, maximum;              // continuous: the range in the parameter's own units
    const juce::StringArray& (*items)(); // choice: the item texts
    float defaultValue;                  // own units, item index, or 0/1
    int versionHint;
    /** How the plug-in runs rather than how it sounds: left out of presets and undo. */
    bool workflow;
    /** A side's parameter that follows side "a" while its group is linked; none for "SatType"
        and the global parameters. */
    std::optional<LinkGroup> linkGroup;
};

namespace parametertables
{
using K = ParameterKind;
using G = GlobalParameter;
using S = SideParameter;
using L = LinkGroup;
constexpr std::nullopt_t none = std::nullopt;
constexpr auto lowFreqDefault = (float)defaultLowFreqIndex;
constexpr auto highFreqDefault = (float)defaultHighFreqIndex;

// clang-format off
inline constexpr std::array<ParameterDefinition<GlobalParameter>, 12> globalParameters{{
//   which          id               name           kind           min     max    items                  default version workflow link
    {G::eqMode,     ids::eqMode,     "EQ Mode",     K::choice,     0.0f,   0.0f,  choices::modes,        0.0f,   0,      false,   none},
    {G::satMode,    ids::satMode,    "Sat Mode",    K::choice,     0.0f,   0.0f,  choices::modes,        0.0f,   0,      false,   none},
    {G::osRealtime, ids::osRealtime, "Realtime OS", K::choice,     0.0f,   0.0f,  choices::oversampling, 1.0f,   0,      true,    none},
    {G::osRender,   ids::osRender,   "Render OS",   K::choice,     0.0f,   0.0f,  choices::oversampling, 2.0f,   0,      true,    none},
    {G::inputTrim,  ids::inputTrim,  "Input",       K::continuous, -12.0f, 12.0f, nullptr,               0.0f,   0,      false,   none},
    {G::autoGain,   ids::autoGain,   "Autogain",    K::toggle,     0.0f,   0.0f,  nullptr,               1.0f,   0,      false,   none},
    {G::eqBypass,   ids::eqBypass,   "EQ In",       K::toggle,     0.0f,   0.0f,  nullptr,               0.0f,   1,      true,    none},
    {G::satBypass,  ids::satBypass,  "Sat In",      K::toggle,     0.0f,   0.0f,  nullptr,               0.0f,   1,      true,    none},
    {G::eqLink,     ids::eqLink,     "EQ Link",     K::toggle,     0.0f,   0.0f,  nullptr,               1.0f,   0,      false,   none},
    {G::satLink,    ids::satLink,    "Sat Link",    K::toggle,     0.0f,   0.0f,  nullptr,               1.0f,   0,      false,   none},
    {G::bypass,     ids::bypass,     "Bypass",      K::toggle,     0.0f,   0.0f,  nullptr,               0.0f,   0,      true,    none},
    {G::vintage,    ids::vintage,    "Vintage",     K::toggle,     0.0f,   0.0f,  nullptr,               0.0f,   0,      false,   none},
}};

// Created for side "a", then for side "b": the identifier is the side prefix and the base
// (ids::sidePrefixes), the name the side label and the suffix (ids::sideLabels).
inline constexpr std::array<ParameterDefinition<SideParameter>, 8> sideParameters{{
//   which          id               suffix         kind           min     max     items                     default          version workflow link
    {S::lowGain,    ids::lowGain,    " LF",         K::continuous, -6.0f,  6.0f,   nullptr,                  0.0f,            0,      false,   L::eq},
    {S::lowFreq,    ids::lowFreq,    " LF Freq",    K::choice,     0.0f,   0.0f,   choices::lowFrequencies,  lowFreqDefault,  0,      false,   L::eq},
    {S::highGain,   ids::highGain,   " HF",         K::continuous, -6.0f,  6.0f,   nullptr,                  0.0f,            0,      false,   L::eq},
    {S::highFreq,   ids::highFreq,   " HF Freq",    K::choice,     0.0f,   0.0f,   choices::highFrequencies, highFreqDefault, 0,      false,   L::eq},
    {S::drive,      ids::drive,      " Drive",      K::continuous, 0.0f,   18.0f,  nullptr,                  0.0f,            0,      false,   L::sat},
    {S::satType,    ids::satType,    " Type",       K::choice,     0.0f,   0.0f,   choices::saturationTypes, 0.0f,            0,      false,   none},
    {S::mix,        ids::mix,        " Mix",        K::continuous, 0.0f,   100.0f, nullptr,                  100.0f,          0,      false,   L::sat},
    {S::outputTrim, ids::outputTrim, " Output",     K::continuous, -16.0f, 16.0f,  nullptr,                  0.0f,            0,      false,   L::sat},
}};
// clang-format on
} // namespace parametertables

using parametertables::globalParameters;
using parametertables::sideParameters;

namespace detail
{
template <typename Table> constexpr bool rowsInEnumeratorOrder(const Table& table)
{
    for (std::size_t row = 0; row < table.size(); ++row)
        if ((std::size_t)table[row].which != row)
            return false;
    return true;
}
} // namespace detail
static_assert(detail::rowsInEnumeratorOrder(globalParameters));
static_assert(detail::rowsInEnumeratorOrder(sideParameters));

inline constexpr int numGlobalParameters = (int)globalParameters.size();
inline constexpr int numSideParameters = (int)sideParameters.size();
inline constexpr int numParameters = numGlobalParameters + numSides * numSideParameters;

/** The parameter tree's layout: the global parameters, then side "a"'s, then side "b"'s. */
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

/** All identifiers in creation order. */
const juce::StringArray& parameterIds();

/** The identifiers with the given workflow flag, in creation order: the workflow ones
    (how the plug-in runs), or the musical ones (everything presets and undo cover). */
juce::StringArray parameterIdsWhere(bool workflow);
} // namespace velq
