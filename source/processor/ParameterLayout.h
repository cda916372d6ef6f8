#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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
inline constexpr int numParameters = 28;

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

/** All 28 identifiers in creation order. */
const juce::StringArray& parameterIds();

namespace ui
{
extern const juce::StringArray lowFreqLabels;
extern const juce::StringArray highFreqLabels;
} // namespace ui
} // namespace velq
