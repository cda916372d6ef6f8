/*
 * Builds one list of factory and user presets and applies entries from it. refresh puts the
 * factory table first, so an index below factoryCount is also a row of that table, and user files
 * follow in sorted order. Applying a factory entry resets the musical parameters and then sets the
 * table's values; a user entry goes through presetfile::read, which calls back into this manager
 * for the reset. Indices hold only until the next refresh, whereas keys identify an entry across
 * rebuilds.
 */
#include "VelqPresetManager.h"

#include "PresetFile.h"
#include "processor/ParameterLayout.h"
#include "processor/PresetDocument.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
namespace ids = velq::ids;

// One assignment in a factory preset. The side is kept apart from the base identifier so that the
// table can use the shared constants: side 1 with "Drive" gives "bDrive", while side -1 uses the
// identifier as it stands.
struct ParameterValue
{
    const char* id; // the identifier, or a side's base identifier
    int side;       // -1 for a global parameter
    float value;    // in the parameter's own units

    juce::String identifier() const { return side < 0 ? juce::String(id) : ids::side(side, id); }
};

ParameterValue globalValue(const char* id, float value)
{
    return {id, -1, value};
}
ParameterValue sideA(const char* baseId, float value)
{
    return {baseId, 0, value};
}
ParameterValue sideB(const char* baseId, float value)
{
    return {baseId, 1, value};
}

// A factory preset lists only its departures from the defaults, so "Default" has no values at all.
// For a choice parameter the value is the item index: highFreq 5 selects row 5 of the high shelf
// table, 4800 Hz. Name and category together form the preset's key, so changing either makes a
// previously stored key unfindable.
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
     {sideA(ids::drive, 1.0f), sideB(ids::drive, 1.0f), sideA(ids::highGain, 1.2f),
      sideB(ids::highGain, 1.2f), sideA(ids::highFreq, 5.0f), // 4800 Hz
      sideB(ids::highFreq, 5.0f), sideA(ids::lowGain, 1.4f), sideB(ids::lowGain, 1.4f),
      sideA(ids::lowFreq, 3.0f), // 116 Hz
      sideB(ids::lowFreq, 3.0f)}},
    {"Cream Glue",
     "Saturation",
     {sideA(ids::drive, 6.8f), sideB(ids::drive, 6.8f), sideA(ids::mix, 74.4f),
      sideB(ids::mix, 74.4f), sideA(ids::satType, 0.0f), sideB(ids::satType, 0.0f),
      globalValue(ids::vintage, 1.0f)}},
    {"Grit Console Push",
     "Saturation",
     {sideA(ids::drive, 8.8f), sideB(ids::drive, 8.8f), sideA(ids::highGain, 0.2f),
      sideB(ids::highGain, 0.2f), sideA(ids::lowGain, 0.4f), sideB(ids::lowGain, 0.4f),
      sideA(ids::mix, 58.0f), sideB(ids::mix, 58.0f), sideA(ids::satType, 1.0f),
      sideB(ids::satType, 1.0f), sideA(ids::outputTrim, -0.8f), sideB(ids::outputTrim, -0.8f)}},
    {"Cream Sheen",
     "Saturation",
     {sideA(ids::drive, 3.7f), sideB(ids::drive, 3.7f), sideA(ids::highFreq, 6.0f), // 7100 Hz
      sideB(ids::highFreq, 6.0f), sideA(ids::highGain, 1.1f), sideB(ids::highGain, 1.1f),
      sideA(ids::lowGain, 0.6f), sideB(ids::lowGain, 0.6f), sideA(ids::mix, 58.0f),
      sideB(ids::mix, 58.0f), sideA(ids::satType, 0.0f), sideB(ids::satType, 0.0f)}},
    // The only preset with different sides: M/S with the EQ link off keeps them apart.
    {"Wide Air MS",
     "Master",
     {globalValue(ids::eqMode, 1.0f), globalValue(ids::eqLink, 0.0f), sideA(ids::highGain, 0.5f),
      sideB(ids::highGain, 2.6f), sideA(ids::highFreq, 5.0f), // 4800 Hz
      sideB(ids::highFreq, 7.0f),                             // 18000 Hz
      sideA(ids::lowFreq, 4.0f),                              // 131 Hz
      sideB(ids::lowFreq, 7.0f),                              // 361 Hz
      sideA(ids::lowGain, 1.7f), sideB(ids::lowGain, 0.7f)}},
    {"Subtle Master Polish",
     "Master",
     {sideA(ids::highGain, 0.6f), sideB(ids::highGain, 0.6f), sideA(ids::highFreq, 6.0f), // 7100 Hz
      sideB(ids::highFreq, 6.0f), sideA(ids::lowFreq, 1.0f),                              // 84 Hz
      sideB(ids::lowFreq, 1.0f), sideA(ids::lowGain, 0.8f), sideB(ids::lowGain, 0.8f),
      sideA(ids::drive, 1.0f), sideB(ids::drive, 1.0f), sideA(ids::mix, 45.0f),
      sideB(ids::mix, 45.0f), sideA(ids::satType, 0.0f), sideB(ids::satType, 0.0f)}},
}};

// Has to match presetfile::fileExtension, or saved presets would not be listed.
constexpr const char* presetWildcard = "*.velqpreset";

/** Sub-folder path below the user folder with "/" separators; empty directly inside. */
juce::String categoryOf(const juce::File& file, const juce::File& userFolder)
{
    // A preset at Bass/Warm/Deep.velqpreset below the user folder gets the category "Bass/Warm".
    // For a file directly inside, the relative path is ".", which becomes an empty category.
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

// The parameter tree is kept by reference and must outlive the manager. Construction already
// searches the user folder on disk.
VelqPresetManager::VelqPresetManager(juce::AudioProcessorValueTreeState& parameterTree,
                                     juce::File userFolder)
    : state(parameterTree), userPresetDirectory(std::move(userFolder))
{
    refresh();
}

// Invalidates every index and entry reference taken earlier. To keep a selection, take its key
// with getPresetKey beforehand and look it up with indexOfKey afterwards.
void VelqPresetManager::refresh()
{
    presets.clear();
    for (const auto& preset : factoryPresets)
        presets.add({preset.name, preset.category, true, {}});
    // Taken before the user presets are added, so it counts factory entries alone: with seven of
    // them, user presets start at index 7.
    factoryCount = presets.size();
    appendUserPresets();
}

void VelqPresetManager::appendUserPresets()
{
    // A missing folder is not an error; the list then holds just the factory presets.
    if (userPresetDirectory.getFullPathName().isEmpty() || !userPresetDirectory.isDirectory())
        return;

    // Searches sub-folders too. Symbolic links are not followed, so a link back to a parent folder
    // cannot make the search loop.
    auto files = userPresetDirectory.findChildFiles(juce::File::findFiles, true, presetWildcard,
                                                    juce::File::FollowSymlinks::no);
    // The order in which a file system returns files is not fixed, so sorting is what makes the
    // user indices repeatable.
    std::sort(files.begin(), files.end(), isBeforeIgnoringCase);
    for (const auto& file : files)
        presets.add({file.getFileNameWithoutExtension(), categoryOf(file, userPresetDirectory),
                     false, file});
}

// Index 2 gives "factory:Saturation/Cream Glue". A user key contains the full path, so moving or
// renaming the file changes its key.
juce::String VelqPresetManager::getPresetKey(int index) const
{
    if (!juce::isPositiveAndBelow(index, presets.size()))
        return {};
    const auto& preset = presets.getReference(index);
    if (preset.isFactory)
        return factoryKeyPrefix + preset.category + "/" + preset.name;
    return userKeyPrefix + preset.file.getFullPathName();
}

// Compares case-sensitively. Every listed entry's key has a prefix, so an empty key never matches
// and gives -1.
int VelqPresetManager::indexOfKey(const juce::String& key) const
{
    for (int i = 0; i < presets.size(); ++i)
        if (getPresetKey(i) == key)
            return i;
    return -1;
}

void VelqPresetManager::resetMusicalParametersToDefaults()
{
    velq::presetdocument::resetMusicalParameters(state);
}

void VelqPresetManager::setParameter(const juce::String& parameterId, float value)
{
    velq::presetdocument::setParameter(state, parameterId, value);
}

// A user file is read now, not when it was listed, so one deleted since the last refresh makes
// this return false.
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

// The index must be a valid table row, because the array access is unchecked. For "Wide Air MS"
// the reset comes first, then eqMode becomes 1 and eqLink 0, and after that "aHighGain" is set to
// 0.5 and "bHighGain" to 2.6.
void VelqPresetManager::applyFactoryPreset(int factoryIndex)
{
    // Without this, values left out of the table would carry over from the previous sound, and
    // "Default" would do nothing.
    resetMusicalParametersToDefaults();
    for (const auto& value : factoryPresets[(size_t)factoryIndex].values)
        setParameter(value.identifier(), value.value);
}
