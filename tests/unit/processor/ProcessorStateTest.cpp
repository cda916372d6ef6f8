/*
 * Checks what getStateInformation writes and what setStateInformation accepts. The helpers
 * assemble a binary envelope by hand, from four magic bytes, a length, XML text and a closing
 * zero, so that damaged input can be made as easily as good input. Tests load such a block, or one
 * saved by another processor, and compare parameter values, root properties or bytes. Three
 * outcomes are told apart: a saved state replaces the tree and has missing or bad values repaired,
 * a preset document changes the sound but leaves the user's workflow parameters, and an unusable
 * block is refused as a whole.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

using namespace velq::test;

namespace
{
/** An envelope built independently of the code under test. */
constexpr juce::int64 computedLength = std::numeric_limits<juce::int64>::min();

/** Raw bytes, so that broken UTF-8 reaches the plug-in as written. */
juce::MemoryBlock envelope(const std::string& utf8, juce::int64 declaredLength = computedLength)
{
    juce::MemoryBlock block;
    const juce::uint8 magic[] = {'V', 'C', '2', '!'};
    block.append(magic, 4);
    const auto length = (juce::uint32)(
        declaredLength == computedLength ? (juce::int64)utf8.size() + 1 : declaredLength);
    // The length goes out lowest byte first. A negative one wraps in the unsigned conversion: -5
    // becomes 4294967291, stored as the bytes fb ff ff ff.
    const juce::uint8 lengthBytes[] = {
        (juce::uint8)(length & 0xff), (juce::uint8)((length >> 8) & 0xff),
        (juce::uint8)((length >> 16) & 0xff), (juce::uint8)((length >> 24) & 0xff)};
    block.append(lengthBytes, 4);
    block.append(utf8.data(), utf8.size());
    block.append("", 1);
    return block;
}

// A bare string literal converts equally well to std::string and juce::String, so a call with one
// would be ambiguous; callers name the type they want. Text with broken UTF-8 has to take the
// std::string overload.
juce::MemoryBlock envelope(const juce::String& xmlText, juce::int64 declaredLength = computedLength)
{
    return envelope(xmlText.toStdString(), declaredLength);
}

std::map<juce::String, float> allValues(juce::AudioProcessor& p)
{
    // Holds the normalised values from getValue, not decibels or percent, keyed by parameter ID.
    // Two processors can thus be compared in one step and without tolerance.
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// Moves a processor away from its defaults, so that a test can tell three results apart: a value
// that was loaded, one reset to its default and one left alone. Both section bypasses are switched
// on because a state without them must switch them off.
void setNonDefaults(juce::AudioProcessor& p)
{
    setParameter(p, "eqMode", 1);
    setParameter(p, "osRealtime", 3);
    setParameter(p, "inputTrim", -4.5f);
    setParameter(p, "autoGain", 0);
    setParameter(p, "eqBypass", 1);
    setParameter(p, "satBypass", 1);
    setParameter(p, "aLowGain", 2.3f);
    setParameter(p, "bHighFreq", 7);
    setParameter(p, "aDrive", 12.5f);
    setParameter(p, "bSatType", 1);
    setParameter(p, "bMix", 33.3f);
    setParameter(p, "bOutputTrim", -15.9f);
}

juce::String stateText(const juce::String& params, const juce::String& rootTag = "PARAMETERS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + ">" + params + "</" +
           rootTag + ">";
}

// Stays in std::string throughout, so invalid byte sequences in the parameters reach the envelope
// unchanged, and leaves out the XML declaration that stateText adds.
std::string rawStateText(const std::string& params)
{
    return "<PARAMETERS>" + params + "</PARAMETERS>";
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

void load(juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), (int)block.getSize());
}
} // namespace

TEST(ProcessorState, EnvelopeBytesAndDocument)
{
    VelqAudioProcessor p;
    p.apvts.state.setProperty("editorWidth", 1000, nullptr);
    juce::MemoryBlock block;
    p.getStateInformation(block);

    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    // Must stop the test on failure: the lines below read the eight header bytes and subtract 9,
    // for header and closing zero, from an unsigned size.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    const auto length = (juce::uint32)bytes[4] | ((juce::uint32)bytes[5] << 8) |
                        ((juce::uint32)bytes[6] << 16) | ((juce::uint32)bytes[7] << 24);
    EXPECT_EQ(length, block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8((const char*)bytes + 8, (int)length);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.containsChar('\n'));

    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getAttributeName(xml->getNumAttributes() - 1), "velqStateVersion");
    EXPECT_EQ(xml->getStringAttribute("velqStateVersion"), "3");
    EXPECT_EQ(xml->getIntAttribute("editorWidth"), 1000);
    juce::StringArray ids;
    for (auto* child : xml->getChildWithTagNameIterator("PARAM"))
        ids.add(child->getStringAttribute("id"));
    EXPECT_EQ(ids.size(), 28);
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE(
            ids.contains(dynamic_cast<juce::RangedAudioParameter*>(parameter)->getParameterID()));
    // Values are saved in the parameter's own units: a full mix is 100, not the normalised 1.0,
    // and a choice is its index.
    EXPECT_EQ(xml->getChildByAttribute("id", "aMix")->getDoubleAttribute("value"), 100.0);
    EXPECT_EQ(xml->getChildByAttribute("id", "osRender")->getDoubleAttribute("value"), 2.0);
}

// The loaded root has the version first and editorWidth after it. Setting a property that a
// ValueTree already holds keeps its place, so merely updating the version on save would leave
// editorWidth last.
TEST(ProcessorState, VersionStaysLastAfterARestoredStateCarriedIt)
{
    VelqAudioProcessor p;
    load(p, envelope(stateText("<PARAM id=\"aDrive\" value=\"3\"/>")
                         .replace("<PARAMETERS>",
                                  "<PARAMETERS velqStateVersion=\"3\" editorWidth=\"700\">")));
    juce::MemoryBlock block;
    p.getStateInformation(block);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getAttributeName(xml->getNumAttributes() - 1), "velqStateVersion");
    EXPECT_EQ(xml->getIntAttribute("editorWidth"), 700);
}

// The second processor starts from defaults, so the changed values and both root properties can
// only have come out of the saved block.
TEST(ProcessorState, RoundTripKeepsEveryValueAndRootProperties)
{
    VelqAudioProcessor source;
    setNonDefaults(source);
    source.apvts.state.setProperty("editorWidth", 1234, nullptr);
    source.apvts.state.setProperty("selectedPresetKey", "factory:Master/Clean Bax Lift", nullptr);
    juce::MemoryBlock block;
    source.getStateInformation(block);

    VelqAudioProcessor restored;
    load(restored, block);
    EXPECT_EQ(allValues(restored), allValues(source));
    EXPECT_EQ((int)restored.apvts.state.getProperty("editorWidth"), 1234);
    EXPECT_EQ(restored.apvts.state.getProperty("selectedPresetKey").toString(),
              "factory:Master/Clean Bax Lift");
    EXPECT_EQ(restored.apvts.state.getProperty("velqStateVersion").toString(), "3");
}

// Each case starts from setNonDefaults, so a default found afterwards was put there by the load.
// For bMix, 33.3 before and 100 after shows a reset, whereas 33.3 after would show that the bad
// value was merely skipped. The underflow case expects 0, which is not aMix's default of 100, so
// it counts as a number and not as an error.
TEST(ProcessorState, RepairsOldAndDamagedStates)
{
    struct Case
    {
        const char* description;
        juce::String params;
        const char* id;
        float expected; // in the parameter's own units
    };
    const Case cases[] = {
        {"bypass flags missing from an old state load off", "<PARAM id=\"aDrive\" value=\"4\"/>",
         "eqBypass", 0.0f},
        {"missing parameters take their defaults", "<PARAM id=\"aDrive\" value=\"4\"/>", "bMix",
         100.0f},
        {"finite values are taken", "<PARAM id=\"aDrive\" value=\"4\"/>", "aDrive", 4.0f},
        {"out-of-range values are limited", "<PARAM id=\"aLowGain\" value=\"50\"/>", "aLowGain",
         6.0f},
        {"inf falls back to the default", "<PARAM id=\"aMix\" value=\"inf\"/>", "aMix", 100.0f},
        {"nan falls back to the default", "<PARAM id=\"inputTrim\" value=\"nan\"/>", "inputTrim",
         0.0f},
        {"-inf falls back to the default", "<PARAM id=\"aDrive\" value=\"-inf\"/>", "aDrive", 0.0f},
        {"overflow falls back to the default", "<PARAM id=\"bMix\" value=\"1e999\"/>", "bMix",
         100.0f},
        {"PARAM tags are matched without regard to case", "<param id=\"aDrive\" value=\"7\"/>",
         "aDrive", 7.0f},
        {"an exponent beyond any int overflows to the default",
         "<PARAM id=\"bMix\" value=\"1e99999999999\"/>", "bMix", 100.0f},
        {"a negative one underflows to zero", "<PARAM id=\"aMix\" value=\"50e-99999999999\"/>",
         "aMix", 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        VelqAudioProcessor p;
        setNonDefaults(p);
        load(p, envelope(stateText(c.params)));
        EXPECT_FLOAT_EQ(getParameter(p, c.id), c.expected);
    }
}

// An ID without a matching parameter must not stop its neighbour from loading, nor stay in the
// tree, where the next save would write it as a 29th element.
TEST(ProcessorState, DroppedParameterIsRemovedAndNotSavedAgain)
{
    VelqAudioProcessor p;
    load(p, envelope(stateText(
                "<PARAM id=\"gritRevision\" value=\"2\"/><PARAM id=\"aDrive\" value=\"5\"/>")));
    EXPECT_FLOAT_EQ(getParameter(p, "aDrive"), 5.0f);
    juce::MemoryBlock block;
    p.getStateInformation(block);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "gritRevision"), nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 28);
}

TEST(ProcessorState, LowerCaseRootIsAccepted)
{
    VelqAudioProcessor p;
    load(p, envelope(stateText("<PARAM id=\"aDrive\" value=\"9\"/>", "parameters")));
    EXPECT_FLOAT_EQ(getParameter(p, "aDrive"), 9.0f);
    juce::MemoryBlock block;
    p.getStateInformation(block);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
}

// A refused block must leave the processor exactly as it was, with no half-applied values. The
// blocks cut from valid hold the same parameter values that each processor already has, so
// comparing values may not reveal that one was loaded; the editorWidth of 777, which is set on
// each processor but not on the reference, helps to give away a replaced tree.
TEST(ProcessorState, UnusableBlocksChangeNothing)
{
    VelqAudioProcessor reference;
    setNonDefaults(reference);
    juce::MemoryBlock valid;
    reference.getStateInformation(valid);

    juce::MemoryBlock garbage(4096);
    // The fixed seed makes the garbage the same in each run, so a failure can be repeated.
    juce::Random random(7);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char)random.nextInt(256);

    // Keeps the header with its original length, so a shortened block claims more text than it
    // has. Cutting 4 bytes removes the closing zero and the last three bytes of the text.
    auto truncated = [&](size_t size) { return juce::MemoryBlock(valid.getData(), size); };
    auto withMagic = [&](const char* magic)
    {
        auto copy = valid;
        std::memcpy(copy.getData(), magic, 4);
        return copy;
    };

    // Besides broken envelopes, the list has text that is costly or ambiguous to parse: 100000
    // nested elements would take a recursive parser equally deep, and with a repeated attribute
    // two readers could settle on different values. Such text is refused, not repaired.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock()},
        {"4 bytes", truncated(4)},
        {"8 bytes", truncated(8)},
        {"truncated XML", truncated(valid.getSize() / 2)},
        {"truncated by one byte before the end tag", truncated(valid.getSize() - 4)},
        {"another magic", withMagic("VC1!")},
        {"zero length", envelope(stateText("<PARAM id=\"aDrive\" value=\"1\"/>"), 0)},
        {"negative length", envelope(stateText("<PARAM id=\"aDrive\" value=\"1\"/>"), -5)},
        {"not XML", envelope(std::string("this is not xml at all"))},
        {"foreign root", envelope(stateText("<PARAM id=\"aDrive\" value=\"1\"/>", "PLUGINSTATE"))},
        {"garbage", garbage},
        {"deeply nested", envelope(stateText(juce::String::repeatedString("<a>", 100000) +
                                             juce::String::repeatedString("</a>", 100000)))},
        {"self-referencing entity",
         envelope(std::string("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY e "
                              "\"&e;\">]><PARAMETERS><PARAM id=\"aDrive\" value=\"&e;\"/>"
                              "</PARAMETERS>"))},
        // A lone UTF-8 lead byte swallows the next three bytes in JUCE's decoder: past the
        // end of the text, or over the "<!-" a byte-wise check takes for a comment.
        {"lead byte at the very end", envelope(std::string("<PARAMETERS><PARAM/>\xf1"))},
        {"nesting hidden behind a lead byte",
         envelope(rawStateText("\xf1<!--" + repeated("<a>", 200000) + "-->"))},
        {"processing instruction hidden behind a lead byte",
         envelope(rawStateText("\xf1<!--<?pi?>text-->"))},
        {"code point beyond Unicode",
         envelope(rawStateText("<PARAM id=\"aDrive\" value=\"1\xf7\xbf\xbf\xbf\"/>"))},
        {"overlong encoding", envelope(rawStateText("<PARAM id=\"aDrive\" value=\"1\xc0\xbc\"/>"))},
        {"encoded surrogate",
         envelope(rawStateText("<PARAM id=\"aDrive\" value=\"1\xed\xa0\x80\"/>"))},
        {"attribute given twice",
         envelope(rawStateText("<PARAM id=\"aHighGain\" value=\"0.2\" value=\"-0.8\"/>"))},
        {"id given twice",
         envelope(rawStateText("<PARAM id=\"aDrive\" id=\"bDrive\" value=\"3\"/>"))},
    };

    for (const auto& [description, block] : cases)
    {
        SCOPED_TRACE(description);
        VelqAudioProcessor p;
        setNonDefaults(p);
        p.apvts.state.setProperty("editorWidth", 777, nullptr);
        load(p, block);
        EXPECT_EQ(allValues(p), allValues(reference));
        EXPECT_EQ((int)p.apvts.state.getProperty("editorWidth"), 777);
    }
    VelqAudioProcessor p;
    setNonDefaults(p);
    // A null pointer with a size of 100 must be turned away before any byte is read.
    p.setStateInformation(nullptr, 100);
    EXPECT_EQ(allValues(p), allValues(reference));
}

TEST(ProcessorState, DeclaredLengthLongerThanTheBlockReadsOnlyWhatIsThere)
{
    // A complete document followed by a length field that overstates it must still load.
    VelqAudioProcessor p;
    // The header claims 1048576 bytes for a text of roughly a hundred, so the read has to be
    // limited by the block's real size.
    load(p, envelope(stateText("<PARAM id=\"aDrive\" value=\"11\"/>"), 1 << 20));
    EXPECT_FLOAT_EQ(getParameter(p, "aDrive"), 11.0f);
}

TEST(ProcessorState, AcceptedStatesPlayWhatTheySaveAndSaveAgainByteForByte)
{
    // Each state loads; what it plays must be what it saves, and saving, loading and
    // saving again must give the same bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8 text in a root property",
         "<PARAMETERS selectedPresetKey=\"user:/home/m\xc3\xa9lanie/\xe2\x98\xba "
         "\xf0\x9f\x8e\x9b.velqpreset\">"
         "<PARAM id=\"aDrive\" value=\"4\"/></PARAMETERS>"},
        {"character references up to the last code point",
         rawStateText("<PARAM id=\"x\" note=\"&#x263A;&#55296;&#1114111;&#9;&#13;&#10;&lt;\"/>")},
        {"binary attribute that would shadow the value",
         rawStateText("<PARAM id=\"aHighGain\" value=\"0.2\" base64:value=\"4.AAAAAA\"/>")},
        {"values beyond the range and beyond single precision",
         rawStateText("<PARAM id=\"aDrive\" value=\"1e300\"/><PARAM id=\"bMix\" value=\"-7\"/>")},
        {"the same id twice",
         rawStateText("<PARAM id=\"aMix\" value=\"30\"/><PARAM id=\"aMix\" value=\"70\"/>")},
        {"another element naming a parameter",
         rawStateText("<NOTE id=\"aDrive\" value=\"nan\"/><NOTE id=\"bDrive\" value=\"1e300\"/>")},
        {"exponents beyond any int",
         rawStateText("<PARAM id=\"aMix\" value=\"5e-99999999999\"/><PARAM id=\"bMix\" "
                      "value=\"1e99999999999\"/><NOTE id=\"aDrive\" value=\"-1e99999999999\"/>")},
        {"text, comments and nested elements",
         rawStateText("text<!-- c --><G a=\"1\"><H/>t</G><param id=\"aDrive\" value=\" 5dB\"/>")},
    };
    for (const auto& [description, text] : cases)
    {
        SCOPED_TRACE(description);
        VelqAudioProcessor first;
        setNonDefaults(first);
        // A refused state would pass the comparisons below without testing anything, so the values
        // must have changed. Even the case whose only PARAM has the unknown ID x changes them,
        // because the parameters it leaves out return to their defaults.
        const auto before = allValues(first);
        load(first, envelope(text));
        ASSERT_NE(allValues(first), before) << "the state was refused";
        juce::MemoryBlock saved;
        first.getStateInformation(saved);

        // Starts from defaults and sees only the first processor's save. A value that was played
        // but not written, or written differently, would make the two disagree.
        VelqAudioProcessor second;
        load(second, saved);
        EXPECT_EQ(allValues(second), allValues(first));
        for (const auto& [id, value] : allValues(second))
            EXPECT_TRUE(std::isfinite(value)) << id;
        juce::MemoryBlock savedAgain;
        second.getStateInformation(savedAgain);
        EXPECT_EQ(savedAgain, saved) << saved.toString().substring(8) << "\n"
                                     << savedAgain.toString().substring(8);
    }
}

namespace
{
/** Counts the host gestures each parameter goes through. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* p, int index) override
    {
        // Counts by display name, not by parameter ID, so the checks look up "L/M Drive" instead
        // of aDrive. A name that never had a gesture reads as 0, because the map creates missing
        // entries with that value.
        ++ended[p->getParameters()[index]->getName(100)];
    }
    std::map<juce::String, int> ended;
};

/** An LV2 factory preset's state: a preset document, not a saved state. */
juce::String presetDocument(const juce::String& version, const juce::String& params)
{
    return "<PARAMETERS velqPresetVersion=\"" + version +
           "\" selectedPresetKey=\"factory:Saturation/Cream Glue\">" + params + "</PARAMETERS>";
}
} // namespace

// The document has a preset version but no state version, so it is applied to the current state
// instead of replacing it. Sound parameters take the given value, limited to their range, or their
// default if absent; workflow parameters and editorWidth survive.
TEST(ProcessorState, PresetDocumentIsAppliedAsAPresetPick)
{
    VelqAudioProcessor p;
    setNonDefaults(p);
    // The document says 0 for bypass and osRealtime, so keeping 1 and 3 shows that its entries
    // were ignored and not just missing.
    setParameter(p, "bypass", 1);
    p.apvts.state.setProperty("editorWidth", 1000, nullptr);
    GestureCounter gestures;
    p.addListener(&gestures);

    load(p, envelope(presetDocument(
                "2", "<PARAM id=\"aDrive\" value=\"6.8\"/><PARAM id=\"vintage\" value=\"1\"/>"
                     "<PARAM id=\"osRealtime\" value=\"0\"/><PARAM id=\"bypass\" value=\"0\"/>"
                     "<PARAM id=\"bMix\" value=\"250\"/>")));
    // The counter is declared after the processor and is therefore destroyed first, so it must be
    // removed before the test ends.
    p.removeListener(&gestures);

    VelqAudioProcessor defaults;
    // The value passes through the normalised range and back, which can shift the last digits of
    // 6.8.
    EXPECT_NEAR(getParameter(p, "aDrive"), 6.8f, 1e-5f);
    EXPECT_EQ(getParameter(p, "vintage"), 1.0f);
    EXPECT_EQ(getParameter(p, "bMix"), 100.0f) << "clamped into range";
    for (const auto* reset : {"eqMode", "inputTrim", "autoGain", "aLowGain", "bSatType"})
        EXPECT_EQ(getParameter(p, reset), getParameter(defaults, reset)) << reset;
    // Workflow parameters are the user's, whatever the document says.
    EXPECT_EQ(getParameter(p, "osRealtime"), 3.0f);
    EXPECT_EQ(getParameter(p, "eqBypass"), 1.0f);
    EXPECT_EQ(getParameter(p, "satBypass"), 1.0f);
    EXPECT_EQ(getParameter(p, "bypass"), 1.0f);

    EXPECT_EQ(p.apvts.state.getProperty("selectedPresetKey").toString(),
              "factory:Saturation/Cream Glue");
    EXPECT_EQ((int)p.apvts.state.getProperty("editorWidth"), 1000);
    // Values set through a gesture are seen by the host as a user's change. The ignored
    // oversampling entry must not produce one.
    EXPECT_GE(gestures.ended["L/M Drive"], 1) << "as a host gesture";
    EXPECT_EQ(gestures.ended["Realtime OS"], 0);

    // What the host saves next is an ordinary state again.
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    VelqAudioProcessor restored;
    load(restored, saved);
    EXPECT_EQ(allValues(restored), allValues(p));
}

// Version 2 is applied in the test above and 3 is refused, although 3 is the current number for
// saved states: the two formats are numbered separately. Neither the values nor the preset key may
// be taken.
TEST(ProcessorState, PresetDocumentOfANewerFormatChangesNothing)
{
    VelqAudioProcessor p;
    setNonDefaults(p);
    const auto before = allValues(p);
    load(p, envelope(presetDocument("3", "<PARAM id=\"aDrive\" value=\"1\"/>")));
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.apvts.state.hasProperty("selectedPresetKey"));
}

TEST(ProcessorState, SavedStatesThatCarryAPresetVersionStillLoadAsStates)
{
    // A user preset saved after a restore carries both versions; as a host state the whole
    // tree comes back, workflow parameters included.
    VelqAudioProcessor p;
    load(p, envelope(juce::String("<PARAMETERS velqPresetVersion=\"2\" velqStateVersion=\"3\">"
                                  "<PARAM id=\"osRealtime\" value=\"0\"/>"
                                  "<PARAM id=\"aDrive\" value=\"4\"/></PARAMETERS>")));
    // The preset test above keeps the user's osRealtime against the document's 0; here the state
    // version takes precedence and the 0 is loaded.
    EXPECT_EQ(getParameter(p, "osRealtime"), 0.0f);
    EXPECT_NEAR(getParameter(p, "aDrive"), 4.0f, 1e-5f);
}
