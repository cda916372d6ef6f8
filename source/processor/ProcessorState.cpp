#include "ProcessorState.h"

#include "state/SafeXmlReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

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

bool isFiniteNumber(const juce::String& text)
{
    // strtod understands "inf", "nan" and overflowing exponents, which is what we must catch.
    const auto utf8 = text.toStdString();
    return std::isfinite(std::strtod(utf8.c_str(), nullptr));
}

/** The XML parser forgives a document cut off inside its closing tag; a state that lost
    its end was cut short somewhere, so insist that the root element is closed. */
bool closesRootElement(const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();
    if (trimmed.endsWith("</" + root.getTagName() + ">"))
        return true;
    return root.getNumChildElements() == 0 && trimmed.endsWith("/>");
}

juce::String defaultValueText(const juce::RangedAudioParameter& p)
{
    return juce::String(p.convertFrom0to1(p.getDefaultValue()));
}
} // namespace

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

    const auto available = juce::jmin((int)declaredLength, sizeInBytes - headerSize);
    const auto text = juce::String::fromUTF8(bytes + headerSize, available);
    // Project data can be damaged or hostile: JUCE's parser overflows the stack on deep
    // nesting and never returns on some inputs, so only plain XML reaches it.
    auto xml = velq::safexml::parseText(text);
    if (xml == nullptr || !closesRootElement(text, *xml))
        return nullptr;
    return xml;
}

void repair(juce::XmlElement& root, const juce::AudioProcessor& processor)
{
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
        if (!isParamElement(*child))
            continue;
        if (child->hasAttribute(valueAttribute) &&
            !isFiniteNumber(child->getStringAttribute(valueAttribute)))
            child->removeAttribute(valueAttribute);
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
