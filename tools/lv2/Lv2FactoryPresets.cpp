/*
 * Turns the factory table into the text of LV2 presets. fromFactoryTable collects names, URIs and
 * encoded states once; manifestEntries and presetsTtl then write the same presets in a short and a
 * full form. Both use the stored URIs, so the entries in the two texts name the same subjects.
 */
#include "Lv2FactoryPresets.h"

#include "presets/FactoryPresetState.h"
#include "presets/VelqPresetManager.h"
#include "processor/VelqAudioProcessor.h"

namespace velq::lv2
{
namespace
{
const juce::String pluginUri{JucePlugin_LV2URI};

// Each character other than a letter or digit becomes its own hyphen: "Low & High" gives
// "low---high". Names in one category must still differ after this, or two presets share a URI.
juce::String slug(const juce::String& text)
{
    juce::String result;
    for (auto c : text.toLowerCase())
        result << (juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c)
                                                                : juce::String("-"));
    return result;
}

juce::String bankUriFor(const juce::String& category)
{
    return pluginUri + "/banks/" + slug(category);
}

// The short form only points to presets.ttl; the full one adds the bank and the state. The label
// goes between quotes unescaped, so it must not hold a quote or a backslash.
juce::String presetEntry(const Lv2FactoryPresets::Preset& preset, bool withState)
{
    juce::String entry;
    entry << "<" << preset.uri << ">\n"
          << "\ta pset:Preset ;\n"
          << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
          << "\trdfs:label \"" << preset.label << "\" ;\n";
    if (!withState)
        return entry + "\trdfs:seeAlso <" + Lv2FactoryPresets::presetsFileName + "> .\n\n";
    entry << "\tpset:bank <" << preset.bankUri << "> ;\n"
          << "\tstate:state [\n"
          << "\t\t<" << Lv2FactoryPresets::stateStringProperty() << "> \"" << preset.stateString
          << "\"\n"
          << "\t] .\n\n";
    return entry;
}

// A Turtle prefix must be declared before its use. The manifest entries bring none along and rely
// on those the manifest already has.
constexpr const char* prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

/** The state property the presets use, declared so that the description is complete. */
juce::String stateStringDeclaration()
{
    return "<" + Lv2FactoryPresets::stateStringProperty() +
           ">\n"
           "\ta rdf:Property ;\n"
           "\trdfs:label \"VELQ state\" ;\n"
           "\trdfs:comment \"The plug-in's whole state, as JUCE's LV2 wrapper stores it.\" .\n\n";
}
} // namespace

Lv2FactoryPresets Lv2FactoryPresets::fromFactoryTable()
{
    VelqAudioProcessor processor;
    VelqPresetManager manager(processor.apvts, juce::File());
    Lv2FactoryPresets result;
    for (int i = 0; i < manager.getFactoryCount(); ++i)
    {
        // The same index addresses the manager's list and stateFor, so the factory presets have to
        // come first in that list, in table order.
        const auto& info = manager.getPresets().getReference(i);
        result.presets.push_back(
            {pluginUri + "/presets/" + slug(info.category) + "/" + slug(info.name), info.name,
             bankUriFor(info.category), info.category,
             velq::factorypresetstate::stateFor(i).toBase64Encoding()});
    }
    return result;
}

juce::String Lv2FactoryPresets::manifestEntries() const
{
    // Remembers the banks already written, since presets share them: three presets in two
    // categories give two bank entries and three preset entries.
    juce::StringArray banks;
    juce::String text;
    for (const auto& preset : presets)
        if (!banks.contains(preset.bankUri))
        {
            banks.add(preset.bankUri);
            text << "<" << preset.bankUri << ">\n"
                 << "\ta pset:Bank ;\n"
                 << "\trdfs:label \"" << preset.bankLabel << "\" .\n\n";
        }
    for (const auto& preset : presets)
        text << presetEntry(preset, false);
    return text;
}

juce::String Lv2FactoryPresets::presetsTtl() const
{
    juce::String text(prefixes);
    text << stateStringDeclaration();
    for (const auto& preset : presets)
        text << presetEntry(preset, true);
    return text;
}
} // namespace velq::lv2
