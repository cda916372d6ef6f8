#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The list of presets the editor offers (the compiled-in factory presets, then the
    user's ".velqpreset" files) and the primitives every preset is applied with. */
class VelqPresetManager
{
public:
    struct PresetInfo
    {
        juce::String name;
        /** Menu group; for a user preset its sub-folder path with "/" separators. */
        juce::String category;
        bool isFactory = false;
        /** The preset file of a user preset; empty for a factory preset. */
        juce::File file;
    };

    static constexpr const char* factoryKeyPrefix = "factory:";
    static constexpr const char* userKeyPrefix = "user:";

    /** <user application data>/VELQ/Presets; not created here. */
    static juce::File defaultUserPresetDirectory();

    /** Lists the presets at once. The folder argument exists for tests and tools. */
    explicit VelqPresetManager(juce::AudioProcessorValueTreeState& state,
                               juce::File userPresetDirectory = defaultUserPresetDirectory());

    /** Rebuilds the list: factory presets in table order, then every user preset file
        below the user folder, sorted by full path without regard to case. */
    void refresh();

    const juce::Array<PresetInfo>& getPresets() const noexcept { return presets; }
    int getFactoryCount() const noexcept { return factoryCount; }
    juce::File getUserPresetDirectory() const { return userPresetDirectory; }
    juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { return state; }

    /** "factory:<category>/<name>" or "user:<full path>"; empty outside the list. */
    juce::String getPresetKey(int index) const;
    /** First entry whose key equals key, or -1. */
    int indexOfKey(const juce::String& key) const;

    /** Sets every musical parameter to its default; workflow parameters stay. */
    void resetMusicalParametersToDefaults();

    /** Sets one parameter from a value in its own units, clamped into its range, as a
        complete host gesture. Unknown identifiers and non-finite values are ignored. */
    void setParameter(const juce::String& parameterId, float value);

    /** Applies a whole list entry: a factory entry from its table, a user entry through
        its file. False (and nothing changed) outside the list or when the file fails. */
    bool applyPreset(int index);

private:
    void applyFactoryPreset(int factoryIndex);
    void appendUserPresets();

    juce::AudioProcessorValueTreeState& state;
    juce::File userPresetDirectory;
    juce::Array<PresetInfo> presets;
    int factoryCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqPresetManager)
};
