#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace velq::lv2
{
/** The factory presets as LV2 presets (pset:Preset), made from the factory table at build
    time. Each one's state is what JUCE's LV2 wrapper hands to setStateInformation: the
    binary envelope, base64 as JUCE writes it, around a preset document (the musical
    parameters after VELQ's own pick of that preset, and "selectedPresetKey"). The plug-in
    applies such a state as that very pick: workflow parameters and editor properties stay. */
class Lv2FactoryPresets
{
public:
    struct Preset
    {
        juce::String uri, label, bankUri, bankLabel;
        juce::String stateString; // JUCE's base64 of the binary state
    };

    /** Every factory preset in the factory table's order. */
    static Lv2FactoryPresets fromFactoryTable();

    /** manifest.ttl's part: the banks (the factory categories) and each preset's short
        entry, pointing at presets.ttl. */
    juce::String manifestEntries() const;
    /** presets.ttl: each preset with its bank and its state. */
    juce::String presetsTtl() const;

    const std::vector<Preset>& getPresets() const noexcept { return presets; }

    static constexpr const char* presetsFileName = "presets.ttl";
    /** JUCE's LV2 wrapper keeps the whole state under this property. */
    static juce::String stateStringProperty() { return JucePlugin_LV2URI ":StateString"; }

private:
    std::vector<Preset> presets;
};
} // namespace velq::lv2
