/*
 * Saves and loads preset files through velq::presetfile with a real processor and a temporary
 * folder. Tests bring the processor into a known state, write a file by the writer or by hand,
 * then check its XML and bytes or the parameters after a load. A snapshot taken before a load
 * shows that a refused file changed nothing, and supplies the workflow values that an accepted
 * file must leave alone. An accepted file counts as a complete preset, so musical parameters it
 * doesn't mention are expected at their defaults.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"

using namespace velq::test;
using namespace velq::test::presets;

namespace preset_file_test
{
// Loads the file as a binary block, so CR and LF reach the caller unconverted. The load result is
// ignored; a file that can't be opened gives an empty string.
std::string fileBytes(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data.toString().toStdString();
}

std::set<std::string> paramIdsIn(const juce::XmlElement& root)
{
    std::set<std::string> ids;
    for (auto* child : root.getChildWithTagNameIterator("PARAM"))
        ids.insert(child->getStringAttribute("id").toStdString());
    return ids;
}

class PresetFile : public ::testing::Test
{
protected:
    bool read(const juce::File& file) { return velq::presetfile::read(manager, file); }

    VelqAudioProcessor processor;
    TemporaryFolder folder;
    // Built from processor and folder, so it has to stay declared after them: members are
    // constructed in declaration order and destroyed in reverse.
    VelqPresetManager manager{processor.apvts, folder.get()};
};
} // namespace preset_file_test

using namespace preset_file_test;

TEST_F(PresetFile, WriterLeavesOutWorkflowAndEditorStateAndKeepsEverythingMusical)
{
    setEverythingAwayFromDefaults(processor);
    auto& root = processor.apvts.state;
    root.setProperty("editorWidth", 1200, nullptr);
    root.setProperty("editorScale", 1.5, nullptr);
    root.setProperty("selectedPresetKey", "factory:Master/Wide Air MS", nullptr);
    root.setProperty("velqStateVersion", "3", nullptr);

    ASSERT_TRUE(velq::presetfile::write(processor.apvts, folder / "Mix.velqpreset"));
    const auto xml = juce::parseXML(folder / "Mix.velqpreset");
    ASSERT_NE(xml, nullptr);

    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    for (auto* gone : {"editorWidth", "editorScale", "selectedPresetKey"})
        EXPECT_FALSE(xml->hasAttribute(gone)) << gone;
    EXPECT_EQ(xml->getStringAttribute("velqStateVersion"), "3");
    // The count is asserted first because the next two checks address attribute 1 by position.
    // With velqStateVersion present and two attributes in total, index 1 also fixes the order: the
    // preset version comes last.
    ASSERT_EQ(xml->getNumAttributes(), 2);
    EXPECT_EQ(xml->getAttributeName(1), "velqPresetVersion");
    EXPECT_EQ(xml->getAttributeValue(1), "2");

    std::set<std::string> musical;
    for (auto& [id, value] : snapshot(processor))
        if (workflowIds().count(id) == 0)
            musical.insert(id);
    // 28 parameters less the five workflow ones leave 23. The fixed number keeps the set
    // comparison below from passing when both sides have lost the same parameter.
    EXPECT_EQ(musical.size(), 23u);
    EXPECT_EQ(paramIdsIn(*xml), musical);

    for (auto* child : xml->getChildWithTagNameIterator("PARAM"))
    {
        const auto id = child->getStringAttribute("id");
        EXPECT_NEAR(child->getDoubleAttribute("value"), getParameter(processor, id), 1.0e-6) << id;
    }
}

TEST_F(PresetFile, WriterUsesCrLfLinesAfterTheXmlDeclaration)
{
    ASSERT_TRUE(velq::presetfile::write(processor.apvts, folder / "Lines.velqpreset"));
    const auto bytes = fileBytes(folder / "Lines.velqpreset");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS";
    EXPECT_EQ(bytes.substr(0, declaration.size()), declaration);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            // Testing i > 0 first keeps bytes[i - 1] in range for an LF at the very start. ASSERT
            // stops at the first bare LF instead of reporting one failure per line.
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
    EXPECT_NE(bytes.find("\r\n  <PARAM id="), std::string::npos) << "two-space indent";
}

TEST_F(PresetFile, WriterForcesTheExtensionAndCreatesTheFolder)
{
    // Only the last extension is replaced, so My.Mix.txt keeps "My.Mix". A name without an
    // extension gets one appended, and an upper-case one is rewritten in lower case. The folders
    // new/deeper don't exist beforehand, so that case also covers creating nested parents.
    const std::pair<const char*, const char*> cases[] = {
        {"a.xml", "a.velqpreset"},           {"b", "b.velqpreset"},
        {"c.velqpreset", "c.velqpreset"},    {"d.VELQPRESET", "d.velqpreset"},
        {"My.Mix.txt", "My.Mix.velqpreset"}, {"new/deeper/e.txt", "new/deeper/e.velqpreset"},
    };
    for (const auto& [chosen, written] : cases)
    {
        SCOPED_TRACE(chosen);
        EXPECT_EQ(velq::presetfile::targetFor(folder / chosen), folder / written);
        ASSERT_TRUE(velq::presetfile::write(processor.apvts, folder / chosen));
        EXPECT_TRUE((folder / written).existsAsFile());
        if (juce::String(chosen) != written)
        {
            EXPECT_FALSE((folder / chosen).exists());
        }
    }
}

TEST_F(PresetFile, WriterReplacesAnExistingPresetAndKeepsUnknownParams)
{
    // A host state from a newer build may carry a parameter this one does not know.
    auto state = processor.apvts.copyState().createXml();
    auto* future = state->createNewChildElement("PARAM");
    future->setAttribute("id", "futureKnob");
    future->setAttribute("value", "0.25");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*state, block);
    processor.setStateInformation(block.getData(), (int)block.getSize());

    writeBytes(folder / "Old.velqpreset", "old contents");
    ASSERT_TRUE(velq::presetfile::write(processor.apvts, folder / "Old.velqpreset"));
    const auto xml = juce::parseXML(folder / "Old.velqpreset");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(paramIdsIn(*xml).count("futureKnob"), 1u);
    EXPECT_EQ(folder.contents(), std::set<std::string>{"Old.velqpreset"});
}

TEST_F(PresetFile, FailedSaveReportsFailureAndLeavesNoTrace)
{
    writeBytes(folder / "blocker", "a regular file");
    (folder / "Taken.velqpreset").createDirectory();
    (folder / "Full.velqpreset").createDirectory();
    writeBytes(folder / "Full.velqpreset/inside.txt", "kept");
    // Taken after the obstacles are in place, so each later comparison shows what the failed write
    // did, such as leaving a temporary file or a half-created parent folder.
    const auto before = folder.contents();

    // Taken.xml is retargeted to Taken.velqpreset, so the obstacle is at the final path, not the
    // chosen one. The empty folder is a case of its own: replacing a target by delete and rename
    // could remove it, while a folder with files would resist.
    const std::pair<const char*, juce::File> cases[] = {
        {"parent is a regular file", folder / "blocker/x.velqpreset"},
        {"parent of parent is a regular file", folder / "blocker/sub/x.velqpreset"},
        {"target is an empty folder", folder / "Taken.velqpreset"},
        {"target is a folder after the extension change", folder / "Taken.xml"},
        {"target is a folder with files", folder / "Full.velqpreset"},
        {"no path", juce::File()},
    };
    for (const auto& [description, chosen] : cases)
    {
        SCOPED_TRACE(description);
        EXPECT_FALSE(velq::presetfile::write(processor.apvts, chosen));
        EXPECT_EQ(folder.contents(), before);
    }
    EXPECT_EQ(fileBytes(folder / "blocker"), "a regular file");
    EXPECT_TRUE((folder / "Taken.velqpreset").isDirectory());
}

TEST_F(PresetFile, SavedPresetLoadsBackExactly)
{
    setEverythingAwayFromDefaults(processor);
    const auto saved = snapshot(processor);
    ASSERT_TRUE(velq::presetfile::write(processor.apvts, folder / "Round.velqpreset"));

    VelqAudioProcessor other;
    setParameter(other, "bypass", 1);
    setParameter(other, "osRender", 3);
    const auto otherBefore = snapshot(other);
    VelqPresetManager otherManager(other.apvts, folder.get());
    ASSERT_TRUE(velq::presetfile::read(otherManager, folder / "Round.velqpreset"));

    Values musical;
    for (auto& [id, value] : saved)
        if (workflowIds().count(id) == 0)
            musical[id] = value;
    expectPresetResult(other, musical, otherBefore);
}

TEST_F(PresetFile, ReaderRefusesVersionsFromThreeUp)
{
    // The version behaves as the leading integer of the text, after optional spaces and a sign:
    // "2.9" counts as 2, "3abc" as 3, and text without leading digits as 0. Numbers too large for
    // a 32-bit int must still be refused, such as 4294967299, which is 2^32 + 3.
    const std::pair<const char*, bool> cases[] = {
        {"2", true},           {"1", true},
        {"0", true},           {"abc", true},
        {"-7", true},          {"2.9", true},
        {" 2", true},          {"", true},
        {"3", false},          {"10", false},
        {" +3", false},        {"3abc", false},
        {"  12 ", false},      {"99999999999999999999", false},
        {"4294967299", false},
    };
    for (const auto& [version, accepted] : cases)
    {
        SCOPED_TRACE(std::string("version '") + version + "'");
        // Repeated for each version because an accepted case leaves the other musical parameters
        // at their defaults, where an unwanted reset by a later refused file would not show.
        setEverythingAwayFromDefaults(processor);
        const auto before = snapshot(processor);
        const auto file =
            writeBytes(folder / "v.velqpreset",
                       presetText(param("aDrive", "5"),
                                  std::string(" velqPresetVersion=\"") + version + "\""));
        EXPECT_EQ(read(file), accepted);
        if (accepted)
            expectPresetResult(processor, {{"aDrive", 5.0f}}, before);
        else
            EXPECT_EQ(snapshot(processor), before);
    }

    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    EXPECT_TRUE(read(writeBytes(folder / "none.velqpreset", presetText(param("aDrive", "5")))));
    expectPresetResult(processor, {{"aDrive", 5.0f}}, before);
}

TEST_F(PresetFile, ReaderMatchesTagsWithoutRegardToCase)
{
    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    const auto file =
        writeBytes(folder / "lower.velqpreset", "<parameters><param id=\"aMix\" value=\"61\"/>"
                                                "<Param id=\"bMix\" value=\"62\"/></parameters>");
    ASSERT_TRUE(read(file));
    expectPresetResult(processor, {{"aMix", 61.0f}, {"bMix", 62.0f}}, before);
}

TEST_F(PresetFile, ExponentsBeyondAnIntUnderflowToZeroOrOverflowToNothing)
{
    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    // Neither exponent fits in an int. 5e-99999999999 is too small for a double and becomes 0, a
    // valid mix value. 1e99999999999 has no finite value, so that entry is dropped while the rest
    // of the file still loads.
    ASSERT_TRUE(read(
        writeBytes(folder / "exponents.velqpreset",
                   presetText(param("aMix", "5e-99999999999") + param("bMix", "1e99999999999")))));
    expectPresetResult(processor, {{"aMix", 0.0f}}, before); // bMix keeps its default
}

TEST_F(PresetFile, WorkflowParamsInAFileAreIgnored)
{
    // The file holds the opposite of the current bypass in both rounds, so a leak shows whichever
    // value is the default. Without any musical entry the file still loads, and it resets the
    // musical parameters.
    for (float bypass : {0.0f, 1.0f})
    {
        setParameter(processor, "bypass", bypass);
        const auto before = snapshot(processor);
        const auto file = writeBytes(folder / "wf.velqpreset",
                                     presetText(param("bypass", bypass > 0.5f ? "0" : "1") +
                                                param("osRealtime", "0") + param("osRender", "3") +
                                                param("eqBypass", "1") + param("satBypass", "1")));
        ASSERT_TRUE(read(file));
        expectPresetResult(processor, {}, before);
    }
}

TEST_F(PresetFile, FileWithOnlyDriveResetsTheRest)
{
    setEverythingAwayFromDefaults(processor);
    const auto before = snapshot(processor);
    ASSERT_TRUE(read(writeBytes(folder / "drive.velqpreset", presetText(param("aDrive", "11.3")))));
    // Only aDrive is listed, so bDrive is expected at its default: loading doesn't copy one to the
    // other, although both link parameters end up at 1.
    expectPresetResult(processor, {{"aDrive", 11.3f}}, before);
    EXPECT_EQ(getParameter(processor, "eqLink"), 1.0f);
    EXPECT_EQ(getParameter(processor, "satLink"), 1.0f);
}

TEST_F(PresetFile, HostStateXmlLoadsAsAPreset)
{
    VelqAudioProcessor source;
    setEverythingAwayFromDefaults(source);
    juce::MemoryBlock block;
    source.getStateInformation(block);
    // The host state is XML in JUCE's binary wrapping, so it is unwrapped before being saved as
    // text. The .xml name shows that the reader doesn't insist on the preset extension.
    const auto stateXml =
        juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(stateXml, nullptr);
    ASSERT_TRUE(stateXml->writeTo(folder / "state.xml"));

    const auto before = snapshot(processor); // workflow at defaults, unlike the source
    ASSERT_TRUE(read(folder / "state.xml"));
    Values musical;
    for (auto& [id, value] : snapshot(source))
        if (workflowIds().count(id) == 0)
            musical[id] = value;
    expectPresetResult(processor, musical, before);
}
