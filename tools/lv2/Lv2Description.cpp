/*
 * Edits the Turtle text of an LV2 bundle by plain search and replace, without parsing it, so the
 * texts below must match the input character for character, tabs included. The corrections of the
 * class and the features fail when they find neither the old text nor their own replacement.
 * Changes stay in the strings manifest and dsp until the caller fetches them.
 */
#include "Lv2Description.h"

#include "lv2/Lv2Instance.h"

namespace velq::lv2
{
namespace
{
constexpr const char* blockEnd = " .\n\n";
constexpr const char* scalePointValue = "rdf:value ";
constexpr const char* plainClass = "\ta lv2:Plugin ;\n\tdoap:name";
constexpr const char* equaliserClass = "\ta lv2:Plugin , lv2:EQPlugin ;\n\tdoap:name";
constexpr const char* emptyMailbox = "\t\tfoaf:mbox <> ;\n";
constexpr const char* juceFeatures = "\tlv2:optionalFeature\n"
                                     "\t\tlv2:hardRTCapable ;\n"
                                     "\tlv2:extensionData\n"
                                     "\t\tstate:interface ;\n"
                                     "\tlv2:requiredFeature\n"
                                     "\t\turid:map ,\n"
                                     "\t\topts:options ,\n"
                                     "\t\tbufs:boundedBlockLength ;\n";
// Ends just before the number, so the same text finds an earlier run's result whatever length it
// named.
constexpr const char* velqFeatures = "\tlv2:optionalFeature\n"
                                     "\t\tlv2:hardRTCapable ,\n"
                                     "\t\topts:options ,\n"
                                     "\t\tbufs:boundedBlockLength ;\n"
                                     "\tlv2:extensionData\n"
                                     "\t\tstate:interface ;\n"
                                     "\tlv2:requiredFeature\n"
                                     "\t\turid:map ;\n"
                                     "\tbufs:maxBlockLength ";

/** The text JUCE writes at the start of a port's description, up to its symbol. */
juce::String portStart(uint32_t index, const juce::String& symbol)
{
    return "\t\tlv2:index " + juce::String(index) + " ;\n\t\tlv2:symbol \"" + symbol + "\" ;";
}

/** The description block of a subject: from its first line to the blank line after it. */
juce::Range<int> blockOf(const juce::String& text, const juce::String& subjectLine)
{
    // Gives an empty range when the subject or the end of its block is missing. Otherwise the four
    // characters of blockEnd are included: an end mark found at 100 closes the range at 104.
    const auto start = text.indexOf(subjectLine);
    if (start < 0)
        return {};
    const auto end = text.indexOf(start, blockEnd);
    return end < 0 ? juce::Range<int>() : juce::Range<int>(start, end + (int)strlen(blockEnd));
}

/** Removes every block whose first line starts with prefix. */
juce::String withoutBlocksStartingWith(juce::String text, const juce::String& prefix)
{
    for (auto block = blockOf(text, prefix); !block.isEmpty(); block = blockOf(text, prefix))
        text = text.replaceSection(block.getStart(), block.getLength(), {});
    return text;
}
} // namespace

Lv2Description::Lv2Description(juce::String manifestTtl, juce::String dspTtl)
    : manifest(std::move(manifestTtl)), dsp(std::move(dspTtl))
{
}

// Looks at choice parameters only and stops at the first failure; the ones handled before it stay
// rewritten in dsp.
juce::Result Lv2Description::useRealScalePointValues(const juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
            if (auto result = rewriteScalePoints(choice->getParameterID(), choice->choices.size());
                result.failed())
                return result;
    return juce::Result::ok();
}

juce::Result Lv2Description::rewriteScalePoints(const juce::String& iri, int numItems)
{
    // The newline keeps an ID from matching a longer one that starts the same way.
    const auto block = blockOf(dsp, "plug:" + iri + "\n");
    if (block.isEmpty())
        return juce::Result::fail("dsp.ttl has no description of parameter " + iri);

    auto text = dsp.substring(block.getStart(), block.getEnd());
    int found = 0;
    // Scale points are numbered by their order, not by their old value: 0, 0.33, 0.67, 1 become 0,
    // 1, 2, 3, and a second run changes nothing. The search can go on from at + 1 although the
    // length may change, because the edit lies after at.
    for (auto at = text.indexOf(scalePointValue); at >= 0;
         at = text.indexOf(at + 1, scalePointValue), ++found)
    {
        const auto valueStart = at + (int)strlen(scalePointValue);
        const auto valueEnd = text.indexOf(valueStart, " ;");
        if (valueEnd < 0)
            return juce::Result::fail("unexpected scale point of parameter " + iri);
        text = text.replaceSection(valueStart, valueEnd - valueStart, juce::String(found));
    }
    if (found != numItems)
        return juce::Result::fail("parameter " + iri + " has " + juce::String(found) +
                                  " scale points for " + juce::String(numItems) + " items");
    // Reached only when the count fits, so a parameter that fails leaves dsp as it was.
    dsp = dsp.replaceSection(block.getStart(), block.getLength(), text);
    return juce::Result::ok();
}

juce::Result Lv2Description::declareEqualiserClass()
{
    // Tested first, because a second run no longer finds plainClass.
    if (dsp.contains(equaliserClass))
        return juce::Result::ok();
    if (!dsp.contains(plainClass))
        return juce::Result::fail("dsp.ttl does not declare the plug-in as JUCE 7.0.5 does");
    dsp = dsp.replace(plainClass, equaliserClass);
    return juce::Result::ok();
}

juce::Result Lv2Description::declareHostBlockLengthsOptional(int64_t maximumBlockLength)
{
    // With 4096 the text ends in "bufs:maxBlockLength 4096 ;". The closing part matters in the
    // comparison below: without it, 409 would match 4096.
    const auto velqText = juce::String(velqFeatures) + juce::String(maximumBlockLength) + " ;\n";
    if (dsp.contains(velqFeatures))
        return dsp.contains(velqText)
                   ? juce::Result::ok()
                   : juce::Result::fail("dsp.ttl names another maximum block length");
    if (!dsp.contains(juceFeatures))
        return juce::Result::fail("dsp.ttl does not declare the features as JUCE 7.0.5 does");
    dsp = dsp.replace(juceFeatures, velqText);
    return juce::Result::ok();
}

juce::Result Lv2Description::checkPortLayout() const
{
    using velq::lv2::Lv2Instance;
    // Half of the audio ports are inputs and half outputs, inputs first. With four ports,
    // audio_in_1 and audio_in_2 would have the indices 0 and 1, audio_out_1 and audio_out_2 the
    // indices 2 and 3.
    constexpr uint32_t numInputs = Lv2Instance::numAudioPorts / 2;
    juce::StringArray expected;
    for (uint32_t channel = 0; channel < numInputs; ++channel)
    {
        expected.add(portStart(channel, "audio_in_" + juce::String(channel + 1)));
        expected.add(portStart(numInputs + channel, "audio_out_" + juce::String(channel + 1)));
    }
    expected.add(portStart(Lv2Instance::atomInputPort, "in"));
    expected.add(portStart(Lv2Instance::atomOutputPort, "out"));
    for (const auto& port : expected)
        if (!dsp.contains(port))
            return juce::Result::fail("dsp.ttl numbers its ports other than source/lv2 expects: "
                                      "no \"" +
                                      port.trim() + "\"");
    return juce::Result::ok();
}

void Lv2Description::dropEmptyMailbox()
{
    dsp = dsp.replace(emptyMailbox, {});
}

void Lv2Description::replacePresetEntries(const juce::String& manifestEntries)
{
    // Everything from the marker on is dropped, so the factory entries have to stay last in the
    // manifest. Without a marker, as on a first run, the whole text is kept.
    auto kept = manifest.upToFirstOccurrenceOf(factoryPresetsMarker, false, false);
    kept = withoutBlocksStartingWith(kept, "<" JucePlugin_LV2URI ":preset");
    // trimEnd keeps blank lines from piling up with each run.
    manifest = kept.trimEnd() + "\n\n" + factoryPresetsMarker + "\n\n" + manifestEntries;
}
} // namespace velq::lv2
