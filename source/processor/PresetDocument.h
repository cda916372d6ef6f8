#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A preset as a document: the parameter tree's XML vocabulary (root "PARAMETERS", one
    "PARAM" per parameter) with a preset format version, holding the musical parameters.
    Applying one is what every preset pick does, wherever it comes from (VELQ's own menu,
    a user file, a preset in the host's menu): the musical parameters are reset and set,
    each as a complete host gesture, and the workflow parameters (oversampling and the
    bypasses) are left as they are. */
namespace velq::presetdocument
{
inline constexpr const char* versionAttribute = "velqPresetVersion";
inline constexpr int currentVersion = 2;
/** Documents of a newer format are refused rather than half understood. */
inline constexpr int firstUnsupportedVersion = 3;
/** Root property naming the selected preset; an open editor shows its name. */
inline constexpr const char* selectedPresetKeyProperty = "selectedPresetKey";

/** False only when the root names a preset version of 3 or more (the version is read as a
    leading decimal integer; a missing or unreadable one is accepted). */
bool isSupportedVersion(const juce::XmlElement& root);

/** Every musical parameter to its default, each as a complete host gesture. */
void resetMusicalParameters(juce::AudioProcessorValueTreeState& tree);

/** One parameter from a value in its own units, clamped into its range, as a complete
    host gesture; unknown identifiers and non-finite values are ignored. */
void setParameter(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                  float value);

/** The document's musical "PARAM" values in document order (after the caller's reset):
    workflow identifiers are skipped, a missing or unreadable value reads as 0. */
void applyParameters(juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& root);
} // namespace velq::presetdocument
