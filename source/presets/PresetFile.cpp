#include "PresetFile.h"

#include "VelqPresetManager.h"
#include "WorkflowParameters.h"
#include "state/SafeNumberReader.h"
#include "state/SafeXmlReader.h"

#include <cmath>
#include <limits>

namespace velq::presetfile
{
namespace
{
const juce::Identifier paramTag{"PARAM"};
const juce::Identifier idAttribute{"id"};
const juce::Identifier valueAttribute{"value"};

/** Root properties that belong to the editor session, not to the sound. */
constexpr const char* editorProperties[] = {"selectedPresetKey", "editorScale", "editorWidth"};

bool isParamElement(const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase(paramTag.toString());
}

bool isWorkflowParam(const juce::XmlElement& element)
{
    return isParamElement(element) && !shouldStoreInPreset(element.getStringAttribute(idAttribute));
}

std::unique_ptr<juce::XmlElement> createPresetXml(juce::AudioProcessorValueTreeState& tree)
{
    const auto copy = tree.copyState();
    if (!copy.isValid())
        return nullptr;
    auto xml = copy.createXml();
    if (xml == nullptr)
        return nullptr;

    xml->setAttribute(versionAttribute, currentVersion);
    for (auto* property : editorProperties)
        xml->removeAttribute(property);
    for (int i = xml->getNumChildElements(); --i >= 0;)
        if (auto* child = xml->getChildElement(i); isWorkflowParam(*child))
            xml->removeChildElement(child, true);
    return xml;
}

/** Leading blanks, an optional sign, digits up to the first non-digit; saturates
    instead of wrapping, so a huge future version still reads as one. */
juce::int64 parseVersion(const juce::String& text)
{
    constexpr juce::int64 saturation = std::numeric_limits<juce::int32>::max();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin(saturation, value * 10 + (*p - '0'));
    return negative ? -value : value;
}

bool isSupportedVersion(const juce::XmlElement& root)
{
    return !root.hasAttribute(versionAttribute) ||
           parseVersion(root.getStringAttribute(versionAttribute)) < firstUnsupportedVersion;
}

/** Single precision as the parameters hold it; out of float range becomes infinite,
    which the parameter setter then ignores. */
float narrowToFloat(double value)
{
    if (std::abs(value) > (double)std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return (float)value;
}

void applyParamElements(VelqPresetManager& manager, const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
    {
        if (!isParamElement(*child))
            continue;
        const auto id = child->getStringAttribute(idAttribute);
        if (!shouldStoreInPreset(id))
            continue;
        // The leading number of the text; missing or not a number gives 0.
        manager.setParameter(
            id, narrowToFloat(safenumber::parse(child->getStringAttribute(valueAttribute))));
    }
}
} // namespace

juce::File targetFor(const juce::File& chosenFile)
{
    return chosenFile.withFileExtension(fileExtension);
}

bool write(juce::AudioProcessorValueTreeState& tree, const juce::File& chosenFile)
{
    if (chosenFile.getFullPathName().isEmpty())
        return false;
    const auto target = targetFor(chosenFile);
    // Replacing a directory would delete it when it happens to be empty.
    if (target.isDirectory())
        return false;
    const auto xml = createPresetXml(tree);
    if (xml == nullptr)
        return false;

    target.getParentDirectory().createDirectory(); // a failure shows in the write below
    juce::TemporaryFile temporary(target);
    return xml->writeTo(temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}

bool read(VelqPresetManager& manager, const juce::File& file)
{
    const auto root = safexml::parseFile(file);
    const auto rootTag = manager.getParameterTree().state.getType().toString();
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(rootTag) ||
        !isSupportedVersion(*root))
        return false;

    manager.resetMusicalParametersToDefaults();
    applyParamElements(manager, *root);
    return true;
}
} // namespace velq::presetfile
