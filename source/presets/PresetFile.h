#pragma once

#include "processor/PresetDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VelqPresetManager;

/** The user preset file: the parameter tree's XML without the workflow parameters and
    the editor's properties, plus a format version. Neither function throws. */
namespace velq::presetfile
{
inline constexpr const char* fileExtension = ".velqpreset";
inline constexpr const char* versionAttribute = presetdocument::versionAttribute;
inline constexpr int currentVersion = presetdocument::currentVersion;
/** Files written by a newer format are refused rather than half understood. */
inline constexpr int firstUnsupportedVersion = presetdocument::firstUnsupportedVersion;

/** The file a save to chosenFile writes: its extension replaced by ".velqpreset". */
juce::File targetFor(const juce::File& chosenFile);

/** The preset document of the tree's current state: its XML without the workflow
    parameters and the editor's properties, with the preset version; nullptr when the tree
    is invalid. */
std::unique_ptr<juce::XmlElement> createXml(juce::AudioProcessorValueTreeState& tree);

/** Writes the preset to targetFor(chosenFile), creating its folder. True only when the
    whole file was written and moved into place; on failure the target is untouched and
    no temporary file is left behind. */
bool write(juce::AudioProcessorValueTreeState& tree, const juce::File& chosenFile);

/** Loads a preset file: refuses unreadable, foreign or newer files before anything
    changes, then resets the musical parameters and applies the file's values. */
bool read(VelqPresetManager& manager, const juce::File& file);

} // namespace velq::presetfile
