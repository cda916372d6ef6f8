#pragma once

// What the host tests expect of VELQ's parameters and factory presets, written down from the
// product's tables rather than taken from the plug-in's code: a host that restores a
// factory preset must end up with exactly these values.
#include <cstring>
#include <string>
#include <vector>

namespace velq::hosttest
{
struct ParameterFacts
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    bool workflow;   // oversampling and the bypasses: a preset leaves them alone
    float awayValue; // a legal value other than the default
};

// clang-format off
inline const std::vector<ParameterFacts> parameterTable{
    {"eqMode",      "EQ Mode",     0, 1,   0,   false, 1},
    {"satMode",     "Sat Mode",    0, 1,   0,   false, 1},
    {"osRealtime",  "Realtime OS", 0, 3,   1,   true,  0},
    {"osRender",    "Render OS",   0, 3,   2,   true,  3},
    {"inputTrim",   "Input",       -12, 12, 0,  false, 5},
    {"autoGain",    "Autogain",    0, 1,   1,   false, 0},
    {"eqBypass",    "EQ In",       0, 1,   0,   true,  1},
    {"satBypass",   "Sat In",      0, 1,   0,   true,  1},
    {"eqLink",      "EQ Link",     0, 1,   1,   false, 0},
    {"satLink",     "Sat Link",    0, 1,   1,   false, 0},
    {"bypass",      "Bypass",      0, 1,   0,   true,  1},
    {"vintage",     "Vintage",     0, 1,   0,   false, 1},
    {"aLowGain",    "L/M LF",      -6, 6,  0,   false, -3},
    {"aLowFreq",    "L/M LF Freq", 0, 7,   3,   false, 6},
    {"aHighGain",   "L/M HF",      -6, 6,  0,   false, -2},
    {"aHighFreq",   "L/M HF Freq", 0, 7,   4,   false, 1},
    {"aDrive",      "L/M Drive",   0, 18,  0,   false, 12},
    {"aSatType",    "L/M Type",    0, 1,   0,   false, 1},
    {"aMix",        "L/M Mix",     0, 100, 100, false, 20},
    {"aOutputTrim", "L/M Output",  -16, 16, 0,  false, -7},
    {"bLowGain",    "R/S LF",      -6, 6,  0,   false, 4},
    {"bLowFreq",    "R/S LF Freq", 0, 7,   3,   false, 0},
    {"bHighGain",   "R/S HF",      -6, 6,  0,   false, 5},
    {"bHighFreq",   "R/S HF Freq", 0, 7,   4,   false, 7},
    {"bDrive",      "R/S Drive",   0, 18,  0,   false, 3},
    {"bSatType",    "R/S Type",    0, 1,   0,   false, 1},
    {"bMix",        "R/S Mix",     0, 100, 100, false, 30},
    {"bOutputTrim", "R/S Output",  -16, 16, 0,  false, 9},
};

struct PresetValue
{
    const char* id;
    float value; // in the parameter's own units
};

struct FactoryPresetFacts
{
    const char* name;
    const char* category;
    std::vector<PresetValue> values; // every musical parameter not listed is at its default
};

inline const std::vector<FactoryPresetFacts> factoryPresetTable{
    {"Default", "General", {}},
    {"Clean Bax Lift", "Master",
     {{"aDrive", 1}, {"bDrive", 1}, {"aHighGain", 1.2f}, {"bHighGain", 1.2f}, {"aHighFreq", 5},
      {"bHighFreq", 5}, {"aLowGain", 1.4f}, {"bLowGain", 1.4f}, {"aLowFreq", 3}, {"bLowFreq", 3}}},
    {"Cream Glue", "Saturation",
     {{"aDrive", 6.8f}, {"bDrive", 6.8f}, {"aMix", 74.4f}, {"bMix", 74.4f}, {"aSatType", 0},
      {"bSatType", 0}, {"vintage", 1}}},
    {"Grit Console Push", "Saturation",
     {{"aDrive", 8.8f}, {"bDrive", 8.8f}, {"aHighGain", 0.2f}, {"bHighGain", 0.2f},
      {"aLowGain", 0.4f}, {"bLowGain", 0.4f}, {"aMix", 58}, {"bMix", 58}, {"aSatType", 1},
      {"bSatType", 1}, {"aOutputTrim", -0.8f}, {"bOutputTrim", -0.8f}}},
    {"Cream Sheen", "Saturation",
     {{"aDrive", 3.7f}, {"bDrive", 3.7f}, {"aHighFreq", 6}, {"bHighFreq", 6}, {"aHighGain", 1.1f},
      {"bHighGain", 1.1f}, {"aLowGain", 0.6f}, {"bLowGain", 0.6f}, {"aMix", 58}, {"bMix", 58},
      {"aSatType", 0}, {"bSatType", 0}}},
    {"Wide Air MS", "Master",
     {{"eqMode", 1}, {"eqLink", 0}, {"aHighGain", 0.5f}, {"bHighGain", 2.6f}, {"aHighFreq", 5},
      {"bHighFreq", 7}, {"aLowFreq", 4}, {"bLowFreq", 7}, {"aLowGain", 1.7f}, {"bLowGain", 0.7f}}},
    {"Subtle Master Polish", "Master",
     {{"aHighGain", 0.6f}, {"bHighGain", 0.6f}, {"aHighFreq", 6}, {"bHighFreq", 6},
      {"aLowFreq", 1}, {"bLowFreq", 1}, {"aLowGain", 0.8f}, {"bLowGain", 0.8f}, {"aDrive", 1},
      {"bDrive", 1}, {"aMix", 45}, {"bMix", 45}, {"aSatType", 0}, {"bSatType", 0}}},
};
// clang-format on

/** The value a host must see for a parameter after the preset was picked on a plug-in whose
    parameters all stood at their away values. */
inline float expectedAfterPick(const FactoryPresetFacts& preset, const ParameterFacts& parameter)
{
    if (parameter.workflow)
        return parameter.awayValue;
    float value = parameter.defaultValue;
    for (const auto& listed : preset.values)
        if (std::strcmp(listed.id, parameter.id) == 0)
            value = listed.value;
    return value;
}

/** Tolerance of a real value: one step of the parameter's 0.1 grid is far above it. */
inline float toleranceFor(const ParameterFacts& parameter)
{
    return 1.0e-4f * (parameter.maximum - parameter.minimum);
}
} // namespace velq::hosttest
