#include "ProcessorState.h"

#include "PresetDocument.h"
#include "state/SafeNumberReader.h"
#include "state/SafeXmlReader.h"

#include <cmath>
#include <string_view>

namespace velq::state
{
namespace
{
constexpr juce::uint32 envelopeMagic = 0x21324356; // "VC2!" little-endian
constexpr int headerSize = 8;
const juce::Identifier paramTag{"PARAM"};
const juce::Identifier idAttribute{"id"};
const juce::Identifier valueAttribute{"value"};

bool isParamElement(const juce::XmlElement& e)
{
    return e.getTagName().equalsIgnoreCase(paramTag.toString());
}

/** JUCE's value tree reads attribute names starting with this as base64 binary data under
    the rest of the name, which could shadow a plain attribute of that name: the value
    that plays would not be the one saved. No state of ours holds binary properties. */
constexpr const char* binaryAttributePrefix = "base64:";

/** The number the parameter tree will read from the text, as it reads it. */
double parsedValue(const juce::String& text)
{
    return safenumber::parse(text);
}

void removeBinaryAttributes(juce::XmlElement& element)
{
    for (int i = element.getNumAttributes(); --i >= 0;)
        if (element.getAttributeName(i).startsWith(binaryAttributePrefix))
            element.removeAttribute(element.getAttributeName(i));
    for (auto* child : element.getChildIterator())
        removeBinaryAttributes(*child);
}

const juce::RangedAudioParameter* findParameter(const juce::AudioProcessor& processor,
                                                const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

/** Non-finite values fall back to the default; finite ones outside the range become the
    range end they would be clamped to anyway, so the text saved next time is the value
    that plays (and no value beyond single precision reaches the parameter). */
void repairValue(juce::XmlElement& param, const juce::AudioProcessor& processor)
{
    if (!param.hasAttribute(valueAttribute))
        return;
    const auto text = param.getStringAttribute(valueAttribute);
    const auto value = parsedValue(text);
    if (!std::isfinite(value))
    {
        param.removeAttribute(valueAttribute);
        return;
    }
    if (const auto* parameter = findParameter(processor, param.getStringAttribute(idAttribute)))
    {
        const auto& range = parameter->getNormalisableRange();
        if (value < range.start || value > range.end)
            param.setAttribute(valueAttribute,
                               juce::jlimit((double)range.start, (double)range.end, value));
        else if (safenumber::needsSaturation(text))
            param.setAttribute(valueAttribute, value); // the tree reads the text with JUCE's reader
    }
}

/** The XML parser forgives a document cut off inside its closing tag; a state that lost
    its end was cut short somewhere, so insist that the root element is closed. */
bool closesRootElement(std::string_view utf8, const juce::XmlElement& root)
{
    const auto trimmed = juce::String::fromUTF8(utf8.data(), (int)utf8.size()).trimEnd();
    if (trimmed.endsWith("</" + root.getTagName() + ">"))
        return true;
    return root.getNumChildElements() == 0 && trimmed.endsWith("/>");
}

juce::String defaultValueText(const juce::RangedAudioParameter& p)
{
    return juce::String(p.convertFrom0to1(p.getDefaultValue()));
}

bool applyPresetDocument(juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& root)
{
    if (!presetdocument::isSupportedVersion(root))
        return false;
    presetdocument::resetMusicalParameters(tree);
    presetdocument::applyParameters(tree, root);
    const juce::Identifier key{presetdocument::selectedPresetKeyProperty};
    if (root.hasAttribute(key))
        tree.state.setProperty(key, root.getStringAttribute(key), nullptr);
    return true;
}
} // namespace

bool isPresetDocument(const juce::XmlElement& root)
{
    return root.hasAttribute(presetdocument::versionAttribute) &&
           !root.hasAttribute(versionAttribute);
}

void write(juce::AudioProcessorValueTreeState& tree, juce::MemoryBlock& destination)
{
    auto copy = tree.copyState();
    if (!copy.isValid())
        return;
    auto xml = copy.createXml();
    if (xml == nullptr)
        return;
    // The version goes last, even when a restored state already carried it.
    xml->removeAttribute(versionAttribute);
    xml->setAttribute(versionAttribute, currentVersion);
    juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

std::unique_ptr<juce::XmlElement> parseEnvelope(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != envelopeMagic)
        return nullptr;

    const auto declaredLength = (juce::int32)juce::ByteOrder::littleEndianInt(bytes + 4);
    if (declaredLength <= 0)
        return nullptr;

    auto text = std::string_view(
        bytes + headerSize, (std::size_t)juce::jmin((int)declaredLength, sizeInBytes - headerSize));
    text = text.substr(0, text.find('\0')); // the text ends at its terminator, as for JUCE
    // Project data can be damaged or hostile: JUCE's parser overflows the stack on deep
    // nesting and never returns on some inputs, so only plain XML in valid UTF-8 reaches it.
    auto xml = velq::safexml::parseUtf8(text);
    if (xml == nullptr || !closesRootElement(text, *xml))
        return nullptr;
    return xml;
}

void repair(juce::XmlElement& root, const juce::AudioProcessor& processor)
{
    removeBinaryAttributes(root);
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (isParamElement(*child) && child->getStringAttribute(idAttribute) == droppedParameterId)
            root.removeChildElement(child, true);
        child = next;
    }

    juce::StringArray presentIds;
    for (auto* child : root.getChildIterator())
    {
        // The parameter tree reads "id" and "value" from every child, whatever its tag.
        repairValue(*child, processor);
        if (isParamElement(*child))
            presentIds.add(child->getStringAttribute(idAttribute));
    }

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (!presentIds.contains(ranged->getParameterID()))
            {
                auto* added = root.createNewChildElement(paramTag);
                added->setAttribute(idAttribute, ranged->getParameterID());
                added->setAttribute(valueAttribute, defaultValueText(*ranged));
            }
}

bool read(juce::AudioProcessorValueTreeState& tree, const void* data, int sizeInBytes)
{
    auto xml = parseEnvelope(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(tree.state.getType().toString()))
        return false;
    if (isPresetDocument(*xml))
        return applyPresetDocument(tree, *xml);

    // Tags are matched without regard to case; store them in the spelling we write.
    xml->setTagName(tree.state.getType().toString());
    for (auto* child : xml->getChildIterator())
        if (isParamElement(*child))
            child->setTagName(paramTag.toString());

    repair(*xml, tree.processor);
    auto restored = juce::ValueTree::fromXml(*xml);
    if (!restored.isValid())
        return false;
    tree.replaceState(restored);
    return true;
}
} // namespace velq::state
