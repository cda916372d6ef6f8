/*
 * Converts between the live parameter tree and preset files. Saving goes from createXml, which
 * filters a copy of the state, to write, which replaces the target through a temporary file.
 * Loading checks the whole document first and only then changes parameters through the manager.
 */
#include "PresetFile.h"

#include "VelqPresetManager.h"
#include "WorkflowParameters.h"
#include "state/SafeXmlReader.h"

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

// A PARAM element without an id yields an empty identifier, which counts as storable, so it is
// kept.
bool isWorkflowParam(const juce::XmlElement& element)
{
    return isParamElement(element) && !shouldStoreInPreset(element.getStringAttribute(idAttribute));
}
} // namespace

std::unique_ptr<juce::XmlElement> createXml(juce::AudioProcessorValueTreeState& tree)
{
    // The filtering below works on a copy, so the live tree keeps its workflow parameters and
    // editor properties.
    const auto copy = tree.copyState();
    if (!copy.isValid())
        return nullptr;
    auto xml = copy.createXml();
    if (xml == nullptr)
        return nullptr;

    xml->setAttribute(versionAttribute, currentVersion);
    for (auto* property : editorProperties)
        xml->removeAttribute(property);
    // Counts down because removing a child shifts the indices of those after it; counting up would
    // skip the next one.
    for (int i = xml->getNumChildElements(); --i >= 0;)
        if (auto* child = xml->getChildElement(i); isWorkflowParam(*child))
            xml->removeChildElement(child, true);
    return xml;
}

juce::File targetFor(const juce::File& chosenFile)
{
    // Text after the last dot counts as the extension: "Warm 1.5" becomes "Warm 1.velqpreset".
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
    const auto xml = createXml(tree);
    if (xml == nullptr)
        return false;

    // The folder has to exist first, since the temporary file is created beside its target.
    target.getParentDirectory().createDirectory(); // a failure shows in the write below
    juce::TemporaryFile temporary(target);
    // The target is replaced only after the XML has been written in full. If either step fails,
    // the temporary file is deleted when the object goes out of scope.
    return xml->writeTo(temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}

bool read(VelqPresetManager& manager, const juce::File& file)
{
    const auto root = safexml::parseFile(file);
    const auto rootTag = manager.getParameterTree().state.getType().toString();
    // The root must carry the parameter tree's own type name, compared without regard to case,
    // which turns away XML from other sources.
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(rootTag) ||
        !presetdocument::isSupportedVersion(*root))
        return false;

    // Comes after every check, so a refused file leaves the sound alone. Without the reset,
    // musical parameters absent from the file could keep the previous preset's values.
    manager.resetMusicalParametersToDefaults();
    presetdocument::applyParameters(manager.getParameterTree(), *root);
    return true;
}
} // namespace velq::presetfile
