#include "VelqPresetManager.h"

#include "PresetFile.h"
#include "WorkflowParameters.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
struct ParameterValue
{
    const char* id;
    float value; // in the parameter's own units
};

struct FactoryPreset
{
    const char* name;
    const char* category;
    std::vector<ParameterValue> values; // applied in this order after a reset
};

// The order is part of the product: a factory entry's list index is its index here.
const std::array<FactoryPreset, 7> factoryPresets{{
    {"Default", "General", {}},
    {"Clean Bax Lift",
     "Master",
     {{"aDrive", 1.0f},
      {"bDrive", 1.0f},
      {"aHighGain", 1.2f},
      {"bHighGain", 1.2f},
      {"aHighFreq", 5.0f}, // 4800 Hz
      {"bHighFreq", 5.0f},
      {"aLowGain", 1.4f},
      {"bLowGain", 1.4f},
      {"aLowFreq", 3.0f}, // 116 Hz
      {"bLowFreq", 3.0f}}},
    {"Cream Glue",
     "Saturation",
     {{"aDrive", 6.8f},
      {"bDrive", 6.8f},
      {"aMix", 74.4f},
      {"bMix", 74.4f},
      {"aSatType", 0.0f},
      {"bSatType", 0.0f},
      {"vintage", 1.0f}}},
    {"Grit Console Push",
     "Saturation",
     {{"aDrive", 8.8f},
      {"bDrive", 8.8f},
      {"aHighGain", 0.2f},
      {"bHighGain", 0.2f},
      {"aLowGain", 0.4f},
      {"bLowGain", 0.4f},
      {"aMix", 58.0f},
      {"bMix", 58.0f},
      {"aSatType", 1.0f},
      {"bSatType", 1.0f},
      {"aOutputTrim", -0.8f},
      {"bOutputTrim", -0.8f}}},
    {"Cream Sheen",
     "Saturation",
     {{"aDrive", 3.7f},
      {"bDrive", 3.7f},
      {"aHighFreq", 6.0f}, // 7100 Hz
      {"bHighFreq", 6.0f},
      {"aHighGain", 1.1f},
      {"bHighGain", 1.1f},
      {"aLowGain", 0.6f},
      {"bLowGain", 0.6f},
      {"aMix", 58.0f},
      {"bMix", 58.0f},
      {"aSatType", 0.0f},
      {"bSatType", 0.0f}}},
    // The only preset with different sides: M/S with the EQ link off keeps them apart.
    {"Wide Air MS",
     "Master",
     {{"eqMode", 1.0f},
      {"eqLink", 0.0f},
      {"aHighGain", 0.5f},
      {"bHighGain", 2.6f},
      {"aHighFreq", 5.0f}, // 4800 Hz
      {"bHighFreq", 7.0f}, // 18000 Hz
      {"aLowFreq", 4.0f},  // 131 Hz
      {"bLowFreq", 7.0f},  // 361 Hz
      {"aLowGain", 1.7f},
      {"bLowGain", 0.7f}}},
    {"Subtle Master Polish",
     "Master",
     {{"aHighGain", 0.6f},
      {"bHighGain", 0.6f},
      {"aHighFreq", 6.0f}, // 7100 Hz
      {"bHighFreq", 6.0f},
      {"aLowFreq", 1.0f}, // 84 Hz
      {"bLowFreq", 1.0f},
      {"aLowGain", 0.8f},
      {"bLowGain", 0.8f},
      {"aDrive", 1.0f},
      {"bDrive", 1.0f},
      {"aMix", 45.0f},
      {"bMix", 45.0f},
      {"aSatType", 0.0f},
      {"bSatType", 0.0f}}},
}};

constexpr const char* presetWildcard = "*.velqpreset";

void setAsGesture(juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalisedValue);
    parameter.endChangeGesture();
}

/** Sub-folder path below the user folder with "/" separators; empty directly inside. */
juce::String categoryOf(const juce::File& file, const juce::File& userFolder)
{
    const auto relative = file.getParentDirectory().getRelativePathFrom(userFolder);
    if (relative.isEmpty() || relative == ".")
        return {};
    return relative.replaceCharacter(juce::File::getSeparatorChar(), '/');
}

bool isBeforeIgnoringCase(const juce::File& a, const juce::File& b)
{
    const auto order = a.getFullPathName().compareIgnoreCase(b.getFullPathName());
    // Names that differ only in case still get a fixed order.
    return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
}
} // namespace

juce::File VelqPresetManager::defaultUserPresetDirectory()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("VELQ")
        .getChildFile("Presets");
}

VelqPresetManager::VelqPresetManager(juce::AudioProcessorValueTreeState& parameterTree,
                                     juce::File userFolder)
    : state(parameterTree), userPresetDirectory(std::move(userFolder))
{
    refresh();
}

void VelqPresetManager::refresh()
{
    presets.clear();
    for (const auto& preset : factoryPresets)
        presets.add({preset.name, preset.category, true, {}});
    factoryCount = presets.size();
    appendUserPresets();
}

void VelqPresetManager::appendUserPresets()
{
    if (userPresetDirectory.getFullPathName().isEmpty() || !userPresetDirectory.isDirectory())
        return;

    auto files = userPresetDirectory.findChildFiles(juce::File::findFiles, true, presetWildcard,
                                                    juce::File::FollowSymlinks::no);
    std::sort(files.begin(), files.end(), isBeforeIgnoringCase);
    for (const auto& file : files)
        presets.add({file.getFileNameWithoutExtension(), categoryOf(file, userPresetDirectory),
                     false, file});
}

juce::String VelqPresetManager::getPresetKey(int index) const
{
    if (!juce::isPositiveAndBelow(index, presets.size()))
        return {};
    const auto& preset = presets.getReference(index);
    if (preset.isFactory)
        return factoryKeyPrefix + preset.category + "/" + preset.name;
    return userKeyPrefix + preset.file.getFullPathName();
}

int VelqPresetManager::indexOfKey(const juce::String& key) const
{
    for (int i = 0; i < presets.size(); ++i)
        if (getPresetKey(i) == key)
            return i;
    return -1;
}

void VelqPresetManager::resetMusicalParametersToDefaults()
{
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (velq::shouldStoreInPreset(ranged->getParameterID()))
                setAsGesture(*ranged, ranged->getDefaultValue());
}

void VelqPresetManager::setParameter(const juce::String& parameterId, float value)
{
    auto* parameter = state.getParameter(parameterId);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    const auto& range = parameter->getNormalisableRange();
    const auto clamped = value < range.start ? range.start : juce::jmin(value, range.end);
    setAsGesture(*parameter, parameter->convertTo0to1(clamped));
}

bool VelqPresetManager::applyPreset(int index)
{
    if (!juce::isPositiveAndBelow(index, presets.size()))
        return false;
    const auto& preset = presets.getReference(index);
    if (!preset.isFactory)
        return velq::presetfile::read(*this, preset.file);
    applyFactoryPreset(juce::jlimit(0, factoryCount - 1, index));
    return true;
}

void VelqPresetManager::applyFactoryPreset(int factoryIndex)
{
    resetMusicalParametersToDefaults();
    for (const auto& [id, value] : factoryPresets[(size_t)factoryIndex].values)
        setParameter(id, value);
}
