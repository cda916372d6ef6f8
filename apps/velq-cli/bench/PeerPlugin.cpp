/*
 * Looks up an LV2 plug-in by its URI, loads it and prepares it for stereo, then lets its controls
 * be set by symbol. Each failure goes through ConsoleApplication::fail, which throws, so a
 * constructed object holds a prepared instance.
 */
#include "bench/PeerPlugin.h"

#include "CliSupport.h"

namespace velq::cli
{
PeerPlugin::PeerPlugin(const juce::String& pluginUri, double sampleRate, int blockSize)
    : uri(pluginUri)
{
    // The format manager takes ownership; the raw pointer is kept only for the search below.
    auto* lv2 = new juce::LV2PluginFormat();
    formats.addFormat(lv2);
    juce::OwnedArray<juce::PluginDescription> types;
    lv2->findAllTypesForFile(types, uri);
    if (types.isEmpty())
        juce::ConsoleApplication::fail("no installed LV2 plug-in has the URI '" + uri + "'");

    juce::String error;
    instance = formats.createPluginInstance(*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        juce::ConsoleApplication::fail("could not load '" + uri + "': " + error);
    // Done before the channels are counted, so that a plug-in with an enabled sidechain shows more
    // than two inputs and is refused.
    instance->enableAllBuses();
    if (instance->getTotalNumInputChannels() != 2 || instance->getTotalNumOutputChannels() != 2)
        juce::ConsoleApplication::fail("'" + uri + "' is not a stereo effect");
    instance->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    instance->prepareToPlay(sampleRate, blockSize);
}

PeerPlugin::~PeerPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

void PeerPlugin::set(const juce::String& assignment)
{
    // "gain=-6" gives the symbol "gain" and the value -6. Without a "=" the whole text would pass
    // as the symbol, hence the separate test below.
    const auto symbol = assignment.upToFirstOccurrenceOf("=", false, false).trim();
    const auto value = parseNumber(assignment.fromFirstOccurrenceOf("=", false, false));
    if (!assignment.contains("=") || !value)
        juce::ConsoleApplication::fail("--peer-set expects symbol=number, got '" + assignment +
                                       "'");

    juce::StringArray known;
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
        {
            const auto id = hosted->getParameterID();
            // JUCE names control ports "sym:<symbol>"; patch parameters go by a URI.
            if (id == "sym:" + symbol || id == symbol || id.endsWith("#" + symbol) ||
                id.endsWith("/" + symbol))
            {
                // Parameters take normalised values, so the number goes through the control's own
                // text conversion to get there from its units.
                p->setValueNotifyingHost(p->getValueForText(juce::String(*value)));
                return;
            }
            // Gathered while searching, so that the error for an unknown symbol can list what the
            // plug-in offers.
            known.add(id);
        }
    juce::ConsoleApplication::fail("'" + uri + "' has no control '" + symbol +
                                   "'; it has: " + known.joinIntoString(", "));
}
} // namespace velq::cli
