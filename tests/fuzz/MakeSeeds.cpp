// Writes the seed corpus: states and preset files as the plug-in itself writes them (with
// variants), the reproducers of past findings, and audio scripts that reach every
// operation. Run it from the repository root after changing what the plug-in writes:
//   cmake --build build --target velq_fuzz_seeds && build/tests/fuzz/velq_fuzz_seeds
//   tests/fuzz/corpus
#include "presets/PresetFile.h"
#include "presets/VelqPresetManager.h"
#include "processor/VelqAudioProcessor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Set once in main, before the first write; every seed path is resolved below it.
juce::File corpus;

void write(const juce::String& target, const juce::String& name, const void* data, size_t size)
{
    auto file = corpus.getChildFile(target).getChildFile(name);
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out(file); // replaceWithData would delete an empty file
    // FileOutputStream opens an existing file at its end, so without going back to the start and
    // truncating, a second run would append to the old seed.
    out.setPosition(0);
    out.truncate();
    if (size > 0)
        out.write(data, size);
}

// Takes the length from the string, so zero bytes inside a seed are kept.
void write(const juce::String& target, const juce::String& name, const std::string& bytes)
{
    write(target, name, bytes.data(), bytes.size());
}

// Values are in each parameter's own units and are normalised to 0..1 here. Each id must exist,
// since getParameter gives null for an unknown one.
void set(VelqAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = p.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
}

juce::MemoryBlock stateOf(VelqAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Builds by hand what JUCE's copyXmlToBinary writes: four marker bytes, the text's length, the
// text and a closing zero. The malformed seeds need it, because JUCE's own writer would not
// produce their XML.
std::string envelope(const std::string& xml)
{
    std::string block = "VC2!";
    const auto length = (juce::uint32)xml.size();
    // Low byte first: a text of 300 bytes gives 0x2c 0x01 0x00 0x00. The closing zero is not
    // counted.
    for (int i = 0; i < 4; ++i)
        block += (char)((length >> (8 * i)) & 0xff);
    return block + xml + std::string(1, '\0');
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The first two seeds share one processor, so the second holds the defaults plus the edits. The
// factory preset gets a fresh processor to keep those edits out, and the rest is hand-written XML.
void writeStates()
{
    VelqAudioProcessor p;
    const auto save = [&](const char* name)
    {
        const auto block = stateOf(p);
        write("state", name, block.getData(), block.getSize());
    };
    save("default");
    set(p, {{"aDrive", 12.5f}, {"bSatType", 1}, {"eqMode", 1}, {"osRealtime", 3}, {"bMix", 33.3f}});
    p.apvts.state.setProperty("editorWidth", 1200, nullptr);
    // The path holds a two-byte and a three-byte UTF-8 character, so the seed is not plain ASCII.
    p.apvts.state.setProperty(
        "selectedPresetKey",
        juce::String::fromUTF8("user:/home/m\xc3\xa9lanie/Bus \xe2\x98\xba.velqpreset"), nullptr);
    save("edited-with-editor-properties");

    // An LV2 factory preset's state: a preset document (applied as a preset pick).
    {
        VelqAudioProcessor fresh;
        VelqPresetManager manager(fresh.apvts, juce::File());
        manager.applyPreset(2); // "Cream Glue"
        auto document = velq::presetfile::createXml(fresh.apvts);
        // Has to be the index that was applied, or the key would name a different preset from the
        // one whose values are stored.
        document->setAttribute("selectedPresetKey", manager.getPresetKey(2));
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*document, block);
        write("state", "lv2-factory-preset", block.getData(), block.getSize());
    }

    // Lists two parameters only, so the reader has to cope with all the others missing.
    write("state", "old-without-bypass-flags",
          envelope("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"aDrive\" "
                   "value=\"4\"/><PARAM id=\"gritRevision\" value=\"2\"/></PARAMETERS>"));
    // Reproducers of past findings.
    write("state", "repro-lead-byte-at-the-end", envelope("<PARAMETERS><PARAM/>\xf1"));
    // 0xf1 announces a four-byte UTF-8 character, but no continuation bytes follow. A decoder that
    // skips three bytes regardless swallows "<!-", misses the comment and meets 200000 nested
    // elements.
    write("state", "repro-lead-byte-hides-nesting",
          envelope("<PARAMETERS>\xf1<!--" + repeated("<a>", 200000) + "--></PARAMETERS>"));
    write("state", "repro-lead-byte-hides-processing-instruction",
          envelope("<PARAMETERS>\xf1<!--<?pi?>text--></PARAMETERS>"));
    // The four bytes decode to 0x1fffff, above Unicode's last code point 0x10ffff.
    write("state", "repro-code-point-beyond-unicode",
          envelope("<PARAMETERS><PARAM id=\"aDrive\" value=\"1\xf7\xbf\xbf\xbf\"/></PARAMETERS>"));
    // XML forbids a repeated attribute: a reader that takes the first sees 0.2, one that takes the
    // last sees -0.8.
    write("state", "repro-duplicate-value",
          envelope(
              "<PARAMETERS><PARAM id=\"aHighGain\" value=\"0.2\" value=\"-0.8\"/></PARAMETERS>"));
    write("state", "repro-duplicate-id",
          envelope("<PARAMETERS><PARAM id=\"aDrive\" id=\"bDrive\" value=\"3\"/></PARAMETERS>"));
    // JUCE's ValueTree reads a base64: attribute as binary data under the name after the prefix,
    // so both attributes end up as the property "value".
    write("state", "repro-binary-attribute-shadows-value",
          envelope("<PARAMETERS><PARAM id=\"aHighGain\" value=\"0.2\" base64:value=\"4.AAAAAA\"/>"
                   "</PARAMETERS>"));
    // The ids sit on elements other than PARAM, with values no parameter can hold: 1e300 is far
    // beyond the largest float, about 3.4e38.
    write("state", "repro-other-element-names-a-parameter",
          envelope("<PARAMETERS><NOTE id=\"aDrive\" value=\"nan\"/><NOTE id=\"bDrive\" "
                   "value=\"1e300\"/></PARAMETERS>"));
}

void writePresets()
{
    VelqAudioProcessor p;
    const auto folder = juce::File::createTempFile("velq-seeds");
    const auto save = [&](const char* name)
    {
        const auto file = folder.getChildFile(name);
        velq::presetfile::write(p.apvts, file);
        // The seed name has no extension, so the file is read from the path targetFor gives; the
        // corpus keeps the bare name.
        const auto bytes = velq::presetfile::targetFor(file).loadFileAsString().toStdString();
        write("preset", name, bytes);
    };
    save("default");
    set(p, {{"aDrive", 9}, {"satLink", 0}, {"bDrive", 14}, {"vintage", 1}, {"aLowFreq", 7}});
    save("edited");
    // Only after the last save, as each seed is read back from this folder.
    folder.deleteRecursively();

    const auto state = stateOf(p);
    // Strips the envelope: 8 bytes of marker and length in front and the zero at the end, 9 in
    // all. A state of 1009 bytes leaves 1000 bytes of XML.
    write("preset", "host-state-text",
          std::string(static_cast<const char*>(state.getData()) + 8, state.getSize() - 9));
    // Starts with a UTF-8 byte order mark and has CRLF line ends. It also sets bypass, a workflow
    // parameter that the preset target expects a load to leave alone.
    write("preset", "older-version-with-bom",
          "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<PARAMETERS velqPresetVersion=\"1\">\r\n"
          "  <PARAM id=\"aMix\" value=\"50\"/>\r\n  <PARAM id=\"bypass\" value=\"1\"/>\r\n"
          "</PARAMETERS>\r\n");
    write("preset", "repro-empty-file", "");
    write("preset", "repro-lead-byte-hides-nesting",
          "<PARAMETERS>\xf1<!--" + repeated("<a>", 100000) + "--></PARAMETERS>");
    write("preset", "repro-duplicate-value",
          "<PARAMETERS><PARAM id=\"aDrive\" value=\"4\" value=\"9\"/></PARAMETERS>");
}

/** Audio scripts in the encoding of the audio target. */
class Script
{
public:
    // Operation 0. The payload's length is not written, so it must fit the kind: below, two bytes
    // for kind 0, one for kind 7, none for 2 and 3.
    Script& set(int parameterIndex, int kind, std::vector<unsigned char> payload = {})
    {
        bytes += {0, (char)parameterIndex, (char)kind};
        bytes.append(payload.begin(), payload.end());
        return *this;
    }
    // Operation 2, with the size low byte first: 700 becomes 0xbc 0x02. Two bytes hold at most
    // 65535.
    Script& block(int size, int kind)
    {
        bytes += {2, (char)(size & 0xff), (char)(size >> 8), (char)kind};
        return *this;
    }
    // Operation 4. The rate is passed as an index, not in hertz.
    Script& prepare(int rateIndex, int blockSize)
    {
        bytes += {4, (char)rateIndex, (char)(blockSize & 0xff), (char)(blockSize >> 8)};
        return *this;
    }
    Script& toggleOffline()
    {
        bytes += (char)5;
        return *this;
    }
    std::string bytes;
};

void writeAudioScripts()
{
    // Parameter indices in creation order: 0 eqMode ... 12 aLowGain, 16 aDrive, 17 aSatType,
    // 19 aOutputTrim, 4 inputTrim, 3 osRender. Kind 7 sets a choice step, 2 NaN, 3 +inf.
    write("audio", "mode-switch-mid-stream",
          Script().block(512, 1).set(0, 7, {3}).block(512, 1).block(512, 1).bytes);
    // After one block with NaN the same four parameters get ordinary values, and a longer block
    // follows in which a NaN left behind in the processing could still show.
    write("audio", "nan-on-every-continuous-parameter-then-back",
          Script()
              .set(12, 2)
              .set(16, 2)
              .set(4, 2)
              .set(19, 2)
              .block(256, 5)
              .set(12, 0, {0, 128})
              .set(16, 0, {0, 200})
              .set(4, 0, {0, 128})
              .set(19, 0, {0, 128})
              .block(2048, 5)
              .bytes);
    write("audio", "infinities-and-hostile-samples",
          Script().set(16, 3).set(17, 7, {3}).block(1024, 2).block(700, 3).block(900, 6).bytes);
    // Both blocks of 4096 samples exceed the size asked for just before, 0 and then 64.
    write("audio", "longer-blocks-than-prepared",
          Script().prepare(2, 0).block(4096, 1).prepare(6, 64).block(4096, 5).bytes);
    // osRender is set before the switch to offline, so it is in place for the 2000-sample block;
    // the second prepare comes while still offline.
    write("audio", "re-prepare-and-render-offline",
          Script()
              .prepare(0, 256)
              .block(300, 1)
              .set(3, 7, {3})
              .toggleOffline()
              .block(2000, 1)
              .prepare(6, 1024)
              .block(1024, 4)
              .bytes);
}
} // namespace

/** Lossy files as velq-cli reads their bitrate: an MP3 between ID3v2 and ID3v1 tags (the
    first with a footer), the first Ogg page of a Vorbis stream, and neither. */
void writeBitrateSeeds()
{
    // ID3v2 sizes use seven bits per byte, so 0x01 0x00 is 1 x 128 + 0 = 128, not 256. The
    // explicit length 10 keeps the zero bytes, at which a plain literal would end.
    std::string id3v2{"ID3\x04\x00\x10\x00\x00\x01\x00", 10}; // 128 bytes of tag, a footer
    id3v2 += std::string(128, 'T') + std::string("3DI\x04\x00\x10\x00\x00\x01\x00", 10);
    const std::string frames(2000, '\xff');
    // An ID3v1 tag is always the last 128 bytes of a file: 3 + 125.
    const auto id3v1 = "TAG" + std::string(125, ' ');
    // The tags add 10 + 128 + 10 bytes in front and 128 behind; both MP3 seeds hold the same 2000
    // bytes between them, 16 kilobits.
    write("bitrate", "mp3-with-tags", id3v2 + frames + id3v1);
    write("bitrate", "mp3-bare", frames);

    std::string ogg{"OggS\x00\x02", 6};
    // These 6 + 22 = 28 bytes take the place of a 27-byte page header and a one-entry segment
    // table, so the Vorbis packet starts at byte 28.
    ogg += std::string(22, '\x00') + "\x01vorbis";
    ogg += std::string("\x00\x00\x00\x00\x02\x44\xac\x00\x00", 9); // version, 2 channels, 44.1 kHz
    // Little-endian: 0x0001b580 is 112000 bits per second. A zero in the maximum or minimum field
    // means it is not set.
    ogg += std::string("\x00\x00\x00\x00\x80\xb5\x01\x00", 8);     // no maximum, 112 kb/s
    ogg += std::string("\x00\x00\x00\x00\xb8\x01", 6);             // no minimum, block sizes
    write("bitrate", "vorbis-header", ogg);
    write("bitrate", "empty", std::string());
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: velq_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    // Must exist before the first processor is made and outlive them all, so it stays in main's
    // scope.
    juce::ScopedJuceInitialiser_GUI juce;
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    writeStates();
    writePresets();
    writeAudioScripts();
    writeBitrateSeeds();
    std::printf("seeds written to %s\n", corpus.getFullPathName().toRawUTF8());
    return 0;
}
