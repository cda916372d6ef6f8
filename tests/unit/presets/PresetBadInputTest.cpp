/*
 * Feeds damaged, hostile and merely odd preset files to the loader and checks that each one either
 * changes nothing or applies just its usable values. A table of cases builds each file on disk,
 * and the fixture loads it into a real processor whose parameters were first moved off their
 * defaults. Two further tests call the structure check directly: one with small handwritten
 * documents, one with random token sequences that are also given to JUCE's parser to compare
 * nesting depth.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"
#include "state/SafeXmlReader.h"

#include <functional>

using namespace velq::test;
using namespace velq::test::presets;

namespace preset_bad_input_test
{
std::string repeat(const std::string& piece, int times)
{
    std::string text;
    text.reserve(piece.size() * (size_t)times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The fixed seed makes the bytes the same on every run, so a failing case can be repeated.
std::string randomBytes(int size, int seed)
{
    juce::Random random(seed);
    std::string bytes((size_t)size, '\0');
    for (auto& b : bytes)
        b = (char)random.nextInt(256);
    return bytes;
}

// The tags sit inside the root element, which adds a level: a depth equal to the limit is already
// one too deep.
std::string nested(const std::string& open, const std::string& close, int depth)
{
    return presetText(param("aDrive", "4") + repeat(open, depth) + repeat(close, depth));
}

const std::string validPreset = presetText(param("aDrive", "4") + param("bMix", "50"));

/** Builds the file (or non-file) a case reads, in the given folder. */
using Setup = std::function<juce::File(const TemporaryFolder&)>;

// The bytes are captured by value because the setup runs later, when the argument may be gone.
// Nothing is written until the case is reached, so building the table leaves the disk alone.
Setup contents(const std::string& bytes)
{
    return [bytes](const TemporaryFolder& folder)
    { return writeBytes(folder / "case.velqpreset", bytes); };
}

struct Case
{
    const char* description;
    Setup setup;
    bool loads;
    Values expected; // musical values after a successful load; the rest must be defaults
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::vector<Case> cases()
{
    // This many filler characters exceed the limit by themselves, before the XML around them is
    // counted.
    const auto tooBig = (int)velq::safexml::maxFileBytes + 1;
    // The accepted nesting case opens the root and limit - 2 groups, which stays within the limit.
    // Its bMix of 7 is still ignored, since just the root's direct children are applied.
    const auto limit = velq::safexml::maxNestingDepth;
    // Expected values list what differs from the defaults, so an entry that is skipped, or that
    // reads as its default, is left out: an empty inputTrim reads as 0 and is not listed. Size
    // matters for huge numbers: 1e300 does not fit a float and is skipped as non-finite, while
    // 1e30 does fit and is clamped, giving eqMode 1. Trailing text after a number is dropped, so
    // "4e1%" gives 40.
    return {
        // Load fails and nothing changes.
        {"empty file", contents(""), false, {}},
        {"only whitespace", contents(" \r\n\t "), false, {}},
        {"binary garbage", contents(randomBytes(4096, 7)), false, {}},
        {"zero bytes", contents(std::string(64, '\0')), false, {}},
        {"garbage after a valid start",
         contents(validPreset.substr(0, 60) + randomBytes(300, 3)),
         false,
         {}},
        {"not XML", contents("aDrive = 4\nbMix = 50\n"), false, {}},
        {"JSON", contents("{\"aDrive\": 4}"), false, {}},
        {"declaration only", contents("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"), false, {}},
        {"foreign root",
         contents("<VelqPreset><PARAM id=\"aDrive\" value=\"4\"/></VelqPreset>"),
         false,
         {}},
        {"cut short", contents(validPreset.substr(0, validPreset.size() / 2)), false, {}},
        {"cut before the end tag's close",
         contents(validPreset.substr(0, validPreset.find("</PARAMETERS>") + 5)),
         false,
         {}},
        {"invalid UTF-8", contents(presetText(param("aDrive", "4\xff\xfe"))), false, {}},
        {"markup hidden behind a lone lead byte",
         contents(presetText("\xf1<!--" + repeat("<a>", 100000) + "-->")),
         false,
         {}},
        {"code point beyond Unicode",
         contents(presetText(param("aDrive", "4\xf7\xbf\xbf\xbf"))),
         false,
         {}},
        {"attribute given twice",
         contents(presetText("<PARAM id=\"aDrive\" value=\"4\" value=\"9\"/>")),
         false,
         {}},
        {"future version",
         contents(presetText(param("aDrive", "4"), " velqPresetVersion=\"3\"")),
         false,
         {}},
        {"above the size limit",
         contents(
             presetText(param("aDrive", "4") + "<!--" + std::string((size_t)tooBig, 'x') + "-->")),
         false,
         {}},
        {"deep nesting", contents(nested("<a>", "</a>", 100000)), false, {}},
        {"one level deeper than allowed", contents(nested("<a>", "</a>", limit)), false, {}},
        {"nesting hidden behind '/>' in attribute values",
         contents(nested("<a b=\"/>\">", "</a>", 60000)),
         false,
         {}},
        {"nesting hidden behind a broken character reference",
         contents(nested("<a b=\"&#1\"><c>;\">", "</c></a>", 40000)),
         false,
         {}},
        {"unclosed nesting", contents("<PARAMETERS>" + repeat("<a>", 300000)), false, {}},
        {"self-referencing entity",
         contents("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"&xa;\">]>"
                  "<PARAMETERS><PARAM id=\"aDrive\" value=\"&a;\"/></PARAMETERS>"),
         false,
         {}},
        {"external entity",
         contents("<!DOCTYPE PARAMETERS SYSTEM \"/dev/zero\"><PARAMETERS><PARAM id=\"aDrive\" "
                  "value=\"&x;\"/></PARAMETERS>"),
         false,
         {}},
        {"processing instruction inside the root",
         contents("<PARAMETERS><?velq x?>text<PARAM id=\"aDrive\" value=\"4\"/></PARAMETERS>"),
         false,
         {}},
        {"missing file", [](const TemporaryFolder& f) { return f / "none.velqpreset"; }, false, {}},
        {"folder",
         [](const TemporaryFolder& f)
         {
             (f / "dir.velqpreset").createDirectory();
             // The path exists but is a directory, so testing for existence alone would not reject
             // it.
             return f / "dir.velqpreset";
         },
         false,
         {}},
        {"device that never ends",
         [](const TemporaryFolder&) { return juce::File("/dev/zero"); },
         false,
         {}},

        // Load succeeds; bad elements are skipped or clamped.
        {"within the nesting limit, nested PARAMs ignored",
         contents(presetText(param("aDrive", "4") + repeat("<g>", limit - 2) + param("bMix", "7") +
                             repeat("</g>", limit - 2))),
         true,
         {{"aDrive", 4.0f}}},
        {"thousands of PARAMs, the last wins",
         contents(presetText(repeat(param("aDrive", "2") + param("bMix", "3"), 5000) +
                             param("aDrive", "6.5"))),
         true,
         {{"aDrive", 6.5f}, {"bMix", 3.0f}}},
        {"duplicate id",
         contents(presetText(param("aMix", "30") + param("aMix", "70"))),
         true,
         {{"aMix", 70.0f}}},
        {"non-numeric values read as 0",
         contents(presetText(param("aMix", "loud") + param("inputTrim", "") +
                             param("bOutputTrim", "-x3"))),
         true,
         {{"aMix", 0.0f}}},
        {"leading number of the text",
         contents(presetText(param("aDrive", " 12dB") + param("bMix", "4e1%"))),
         true,
         {{"aDrive", 12.0f}, {"bMix", 40.0f}}},
        {"missing value reads as 0, clamped",
         contents(presetText("<PARAM id=\"aMix\"/><PARAM id=\"bLowGain\" valu=\"3\"/>")),
         true,
         {{"aMix", 0.0f}}},
        {"non-finite values skipped",
         contents(presetText(param("aMix", "nan") + param("bMix", "inf") + param("aDrive", "-inf") +
                             param("bDrive", "1e999") + param("inputTrim", "1e300"))),
         true,
         {}},
        {"out of range clamped",
         contents(presetText(param("aMix", "150") + param("inputTrim", "-99") +
                             param("aLowFreq", "12") + param("bSatType", "-3") +
                             param("eqMode", "1e30"))),
         true,
         {{"aMix", 100.0f}, {"inputTrim", -12.0f}, {"aLowFreq", 7.0f}, {"eqMode", 1.0f}}},
        {"ids that name nothing",
         contents(presetText(param("gritRevision", "1") + param("AMIX", "5") + param("", "5") +
                             "<PARAM value=\"5\"/><PARAM ID=\"aMix\" value=\"5\"/>" +
                             param("bMix", "20"))),
         true,
         {{"bMix", 20.0f}}},
        {"workflow ids skipped",
         contents(presetText(param("bypass", "0") + param("osRealtime", "0") +
                             param("eqBypass", "0") + param("aDrive", "1"))),
         true,
         {{"aDrive", 1.0f}}},
        {"other children and root attributes ignored",
         contents(presetText("<Note>hello &amp; &#x263A;</Note><![CDATA[<PARAM id=\"aMix\" "
                             "value=\"1\"/>]]><!-- <PARAM id=\"bMix\" value=\"1\"/> -->" +
                                 param("aDrive", "2"),
                             " selectedPresetKey=\"user:/x\" editorWidth=\"9\"")),
         true,
         {{"aDrive", 2.0f}}},
        {"text after the root element ignored",
         contents(validPreset + "trailing junk <x"),
         true,
         {{"aDrive", 4.0f}, {"bMix", 50.0f}}},
        {"UTF-8 byte-order mark",
         contents("\xef\xbb\xbf" + validPreset),
         true,
         {{"aDrive", 4.0f}, {"bMix", 50.0f}}},
        {"no PARAM at all", contents("<PARAMETERS/>"), true, {}},
    };
}

// Member order matters: the manager is built from the processor's parameters and the folder, so it
// comes last and is destroyed first.
class PresetBadInput : public ::testing::Test
{
protected:
    VelqAudioProcessor processor;
    TemporaryFolder folder;
    VelqPresetManager manager{processor.apvts, folder.get()};
};
} // namespace preset_bad_input_test

using namespace preset_bad_input_test;

TEST_F(PresetBadInput, EachCaseFailsCleanlyOrAppliesWhatIsUsable)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.description);
        // Repeated for each case, because all share one processor. Starting away from the defaults
        // lets a successful load show that it resets parameters the file does not name, and the
        // snapshot must follow it to serve as the baseline for a failed load.
        setEverythingAwayFromDefaults(processor);
        const auto before = snapshot(processor);
        const auto file = c.setup(folder);
        EXPECT_EQ(velq::presetfile::read(manager, file), c.loads);
        if (c.loads)
            expectPresetResult(processor, c.expected, before);
        else
            EXPECT_EQ(snapshot(processor), before) << "a failed load must change nothing";
    }
}

TEST(PresetSafeXml, StructureCheckAcceptsPlainXmlAndRefusesWhatTheParserMisreads)
{
    // The limit is 3 open levels: a self-closed u inside r, s and t passes, while an opened u is a
    // fourth and fails. Duplicate attributes count per element and by exact case, so a, b and A
    // may stand together. Among the bytes, e0 80 bc is an overlong spelling of '<' (0x3c), f4 90
    // 80 80 is U+110000, one past the last code point, and a lone f1 announces three more bytes,
    // which could swallow the start of a comment.
    const std::pair<const char*, bool> cases[] = {
        {"<r/>", true},
        {"\r\n <?xml version=\"1.0\"?><!-- c --><r a='1' b=\"&amp;&#65;&#x263A;\">t<!-- c -->"
         "<![CDATA[<x>]]><s><t/></s></r>",
         true},
        {"<r><s></s></r>trailing <", true},
        {"<r><s><t><u/></t></s></r>", true}, // three open levels: the limit below
        {"<r><s><t><u></u></t></s></r>", false},
        {"<r><!-->x</r>", false}, // "<!-->" opens a comment, it does not close one
        {"<?><r/>", false},
        {"<r><![CDATA[]]>x</r>", true},
        {"<r><?pi?>x</r>", false},
        {"<!DOCTYPE r><r/>", false},
        {"<r a=b/>", false},
        {"<r a=\"<\"/>", false},
        {"<r a=\"&#1\"/>", false},
        {"<r a=\"&#xD800000;\"/>", false},
        {"<r a=\"&#0;\"/>", false},
        {"<r a=\"&unknown;\"/>", false},
        {"<r>&#1234567890123;</r>", false},
        {"< r/>", false},
        {"<r></r", false},
        {"<r>", false},
        {"text<r/>", false},
        {"", false},
        {"<r a='1' b='2' A='3'><s a='1'/></r>", true},
        {"<r a='1' b='2' a='3'/>", false},
        {"<r>\xc3\xa9\xe2\x98\xba\xf0\x9f\x8e\x9b</r>", true},
        {"<r>\xf1<!--</r>-->", false},
        {"<r/>\xf1", false}, // not even after the root: the decoder would read past the end
        {"<r>\xe0\x80\xbc</r>", false},
        {"<r>\xf4\x90\x80\x80</r>", false},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(velq::safexml::hasSafeStructure(text, 3), accepted) << text;
}

TEST_F(PresetBadInput, StructureCheckAgreesWithTheParserOnRandomTokenSoup)
{
    // Whatever the check accepts must parse (without hanging) no deeper than the limit it
    // was given; the pieces are those that could make the two disagree about where a tag,
    // a comment or a reference ends. A disagreement shows as a failure or a test timeout.
    const char* pieces[] = {
        "<a",        "<b ",  ">",    "/>",  "</a>",    "</a", "\"",   "'",     "=",     " ",
        "x",         "&#1",  "&#x4", ";",   "&amp;",   "&",   "<!--", "-->",   "<?",    "?>",
        "<![CDATA[", "]]>",  "<",    "\n",  "c=\"1\"", "<!",  "/",    "\t",    "&lt;",  "&#x;",
        "&#;",       "<a/>", "</",   "<b>", "]]",      "--",  "</b>", "<?x?>", "&#65;", "\xc3\xa9"};
    constexpr int limit = 3;
    // A fixed seed repeats the same 200000 texts, so a failure can be reproduced.
    juce::Random random(11);
    int accepted = 0;
    for (int round = 0; round < 200000; ++round)
    {
        // The root's start and end tags are added independently, so about a quarter of the texts
        // get both and have a fair chance of being accepted; the others probe unbalanced input.
        std::string text = random.nextBool() ? "<r>" : "";
        const int length = 1 + random.nextInt(60);
        for (int i = 0; i < length; ++i)
            text += pieces[random.nextInt((int)std::size(pieces))];
        if (random.nextBool())
            text += "</r>";

        if (!velq::safexml::hasSafeStructure(text, limit))
            continue;
        ++accepted;
        const auto xml = juce::parseXML(juce::String::fromUTF8(text.data(), (int)text.size()));
        // The parser may still turn down a text the check let through. That is tolerated here, as
        // what counts is that parsing ends and does not nest too deeply.
        if (xml == nullptr)
            continue;
        int deepest = 0;
        // The tree is walked with an explicit stack, the root counting as depth 1. The order of
        // visits does not affect the maximum.
        std::vector<std::pair<const juce::XmlElement*, int>> pending{{xml.get(), 1}};
        while (!pending.empty())
        {
            // The pair is copied, not referenced, because pop_back destroys the original on the
            // next line.
            const auto [element, depth] = pending.back();
            pending.pop_back();
            deepest = std::max(deepest, depth);
            // Text nodes are children in JUCE's tree but open no level, so they are left out of
            // the depth.
            for (auto* child : element->getChildIterator())
                if (!child->isTextElement())
                    pending.emplace_back(child, depth + 1);
        }
        // With the limit at 3, three open elements around a self-closed one give a depth of 4,
        // which is the most allowed.
        ASSERT_LE(deepest, limit + 1) << text; // a self-closed leaf adds a level, not a call
    }
    // Without this floor the test could pass while the check refused everything and no depth was
    // ever compared.
    EXPECT_GT(accepted, 1000) << "the soup should also produce documents the check accepts";
}
