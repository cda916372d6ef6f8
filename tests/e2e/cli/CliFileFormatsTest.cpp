/*
 * Runs the render command on generated audio files and checks what it leaves on disk, its exit
 * code and what it prints. Two tests walk tables of cases: conversions that must succeed, whose
 * output is read back and compared with the input, and requests that must be refused without
 * leaving a file. The third feeds the command deliberately damaged copies of good files and
 * accepts either a finished render or a clean one-line failure. The scratch folder, and the input
 * written into it, must exist before the command runs, and results are read only after it returns.
 */
#include "SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::cliformats
{
namespace
{

// As the tolerance of ASSERT_NEAR, zero demands equal sample values.
constexpr double bitForBit = 0.0;
// A marker, not a usable tolerance: no difference is at or below -1, so the sample loop must be
// skipped for it.
constexpr double lossy = -1.0; // samples not compared

/** Half a step of an integer depth: the most that rounding to it may move a sample. */
constexpr double halfStep(int bits)
{
    // With full scale at ±1, an integer depth has 2^(bits-1) steps per side: 16 bits give 0.5 /
    // 32768, about 1.5e-5, and 24 bits about 6.0e-8. The 1LL keeps the shift in 64 bits, so a
    // depth of 32 does not overflow an int.
    return 0.5 / double(1LL << (bits - 1));
}

struct FormatCase
{
    const char* description;
    const char* inputName;
    int inputFormat;
    int inputChannels;
    int sampleRate;
    const char* outputName;
    // Appended after the bypass setting; empty means the command picks the output's sample format
    // by itself.
    juce::StringArray options;
    int expectedFormat;
    // May exceed inputChannels, in which case the last input channel is the reference for the
    // extra ones.
    int expectedChannels;
    double tolerance; // of the bypassed output against the input
};

TEST(CliFileFormats, EachFormatAndDepthComesOutAsAsked)
{
    // Without --bits the output is expected to keep the input's depth, and Vorbis input, which has
    // no integer depth, becomes float. The cases that reduce depth allow half a step of the
    // output's depth.
    const FormatCase cases[] = {
        {"16-bit WAV at 44.1 kHz",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         44100,
         "out.wav",
         {},
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         bitForBit},
        {"24-bit AIFF at 96 kHz into FLAC",
         "in.aiff",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         2,
         96000,
         "out.flac",
         {},
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         2,
         bitForBit},
        {"16-bit FLAC into float AIFF",
         "in.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         2,
         48000,
         "out.aif",
         {"--bits", "32f"},
         SF_FORMAT_AIFF | SF_FORMAT_FLOAT,
         2,
         bitForBit},
        {"float WAV into 24-bit FLAC",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         48000,
         "out.flac",
         {"--bits", "24"},
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         2,
         halfStep(24)},
        {"24-bit WAV into 16-bit Wave64",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         2,
         48000,
         "out.w64",
         {"--bits", "16"},
         SF_FORMAT_W64 | SF_FORMAT_PCM_16,
         2,
         halfStep(16)},
        {"8-bit mono WAV at 22.05 kHz",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
         1,
         22050,
         "out.wav",
         {},
         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
         1,
         bitForBit},
        {"mono float WAV written as two channels",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1,
         48000,
         "out.wav",
         {"--channels", "2"},
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         bitForBit},
        // Wider than the float the processor runs on: kept at float precision.
        {"32-bit CAF at 192 kHz",
         "in.caf",
         SF_FORMAT_CAF | SF_FORMAT_PCM_32,
         2,
         192000,
         "out.caf",
         {},
         SF_FORMAT_CAF | SF_FORMAT_PCM_32,
         2,
         6.0e-8},
        {"Ogg Vorbis into WAV: float",
         "in.ogg",
         SF_FORMAT_OGG | SF_FORMAT_VORBIS,
         2,
         48000,
         "out.wav",
         {},
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         bitForBit},
        {"16-bit WAV into Ogg Vorbis",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         44100,
         "out.ogg",
         {},
         SF_FORMAT_OGG | SF_FORMAT_VORBIS,
         2,
         lossy},
        {"16-bit WAV into MP3",
         "in.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         1,
         48000,
         "out.mp3",
         {},
         SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
         1,
         lossy},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        // Made anew for each case, since the cases reuse names such as in.wav and out.wav.
        ScratchFolder folder;
        const auto input = folder / c.inputName;
        // Half a second of noise, far longer than the 20 ms excluded from the comparison below.
        ASSERT_TRUE(writeSoundFile(input, c.inputFormat, c.sampleRate, c.inputChannels,
                                   noiseSamples(c.inputChannels, c.sampleRate / 2, 0.5)));
        // Bypass takes the processing out of the path, so any remaining difference comes from
        // reading, converting and writing.
        juce::StringArray arguments{"render", input.getFullPathName(), folder.path(c.outputName),
                                    "--set", "bypass=1"};
        arguments.addArray(c.options);
        const auto run = runVelqCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        // The reference is the input file read back, not the generated noise: rounding or lossy
        // coding done when the input was written must not count against the command.
        const auto in = readSoundFile(input);
        const auto out = readSoundFile(folder / c.outputName);
        EXPECT_EQ(out.format, c.expectedFormat);
        EXPECT_EQ(out.sampleRate, c.sampleRate);
        EXPECT_EQ(out.numChannels, c.expectedChannels);
        // Fatal because the loop below uses the output's frame count to index the input too. It
        // holds for lossy outputs as well, so encoder padding may not change the length.
        ASSERT_EQ(out.numFrames(), in.numFrames());
        if (c.tolerance == lossy)
            continue;
        // Bypass crossfades in over 20 ms; after it, the untouched input.
        const auto settled = (juce::int64)std::ceil(0.02 * c.sampleRate);
        // Starts at the first settled frame, 960 at 48 kHz. For mono written as two channels,
        // std::min maps output channel 1 to input channel 0, so both must equal the single source
        // channel.
        for (int ch = 0; ch < out.numChannels; ++ch)
            for (auto i = settled; i < out.numFrames(); ++i)
                ASSERT_NEAR(out.sample(ch, i), in.sample(std::min(ch, in.numChannels - 1), i),
                            c.tolerance)
                    << "channel " << ch << ", frame " << i;
    }
}

struct RefusalCase
{
    const char* description;
    int inputFormat;
    int inputChannels;
    int sampleRate;
    const char* outputName;
    juce::StringArray options;
    // Only a part of the message, searched for in the output.
    const char* reason;
};

TEST(CliFileFormats, WhatCannotBeWrittenIsRefusedWithItsReason)
{
    const RefusalCase cases[] = {
        {"six channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 48000, "out.wav", {}, "6 channels"},
        {"a rate below 8 kHz",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         4000,
         "out.wav",
         {},
         "sample rate of 4000 Hz"},
        {"float into FLAC",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         48000,
         "out.flac",
         {},
         "FLAC cannot hold 32-bit float samples"},
        {"a depth for a lossy format",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         48000,
         "out.ogg",
         {"--bits", "24"},
         "--bits does not apply to Ogg Vorbis"},
        {"an unknown extension",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         48000,
         "out.xyz",
         {},
         "cannot write"},
        {"stereo into one channel",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         48000,
         "out.wav",
         {"--channels", "1"},
         "would drop one of its sides"},
        {"a rate Opus does not take",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         44100,
         "out.opus",
         {},
         "Opus only supports"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        ScratchFolder folder;
        ASSERT_TRUE(writeSoundFile(folder / "in.wav", c.inputFormat, c.sampleRate, c.inputChannels,
                                   noiseSamples(c.inputChannels, 4000, 0.5)));
        // The input is named in.wav in each case; what provokes the refusal is its contents, the
        // output's name or the options.
        juce::StringArray arguments{"render", folder.path("in.wav"), folder.path(c.outputName)};
        arguments.addArray(c.options);
        const auto run = runVelqCli(arguments);
        // Non-fatal checks, so one wrong refusal does not hide the results of the cases after it.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains(c.reason)) << run.output;
        // Trimming drops the final line break, so one found after that means a second line of
        // output.
        EXPECT_EQ(run.output.trim().indexOfChar('\n'), -1) << "not one line: " << run.output;
        // The one file allowed is in.wav itself.
        EXPECT_EQ(folder.folder.getNumberOfChildFiles(juce::File::findFiles), 1)
            << "output or temporary file left";
    }
}

/** Cut short, garbage after a valid start, bytes of the header flipped. */
std::vector<std::pair<juce::String, juce::MemoryBlock>> damagedVersionsOf(const juce::File& file)
{
    juce::MemoryBlock whole;
    file.loadFileAsData(whole);
    std::vector<std::pair<juce::String, juce::MemoryBlock>> versions;
    // The sizes round down. Cuts range from 1% of the file, little more than its header, to 99.9%,
    // where only the tail is lost.
    for (const auto fraction : {0.01, 0.1, 0.5, 0.9, 0.999})
        versions.emplace_back(
            "cut at " + juce::String(fraction),
            juce::MemoryBlock(whole.getData(), (size_t)((double)whole.getSize() * fraction)));
    // The fixed seed makes the damage repeatable. The garbage and the flips draw from the same
    // sequence, so reordering them changes the bytes tested.
    juce::Random random(11);
    auto garbage = whole;
    // Keeps the length and the first 16 bytes, enough for the format to be recognised: in a WAV,
    // the RIFF tag, its size, WAVE and the first chunk's name.
    for (size_t i = 16; i < garbage.getSize(); ++i)
        garbage[i] = (char)random.nextInt(256);
    versions.emplace_back("garbage after 16 bytes", garbage);
    for (int round = 0; round < 6; ++round)
    {
        // Each round starts from the intact bytes, so damage does not add up between rounds.
        auto flipped = whole;
        // The XOR value lies between 1 and 255, so each flip changes its byte, though two flips
        // may land on the same one. Positions stay within the first 96 bytes, or within the file
        // if it is shorter.
        for (int k = 0; k < 4; ++k)
            flipped[(size_t)random.nextInt(juce::jmin(96, (int)flipped.getSize()))] ^=
                (char)(1 + random.nextInt(255));
        versions.emplace_back("header bytes flipped, round " + juce::String(round), flipped);
    }
    return versions;
}

TEST(CliFileFormats, DamagedFilesRenderWhatIsThereOrFailWithOneLine)
{
    const std::pair<const char*, int> sources[] = {
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const auto& [name, format] : sources)
    {
        ScratchFolder folder;
        // The intact file has a name of its own, so writing the damaged copies under the case's
        // name leaves it alone.
        const auto source = folder / "source";
        ASSERT_TRUE(writeSoundFile(source, format, 48000, 2, noiseSamples(2, 24000, 0.5)));
        for (const auto& [damage, bytes] : damagedVersionsOf(source))
        {
            SCOPED_TRACE(juce::String(name) + ", " + damage);
            const auto damaged = folder / name;
            ASSERT_TRUE(damaged.replaceWithData(bytes.getData(), bytes.getSize()));
            const auto output = folder / "out.wav";
            // An output from an earlier damage would otherwise satisfy the existence check, or
            // break the one that expects no file.
            output.deleteFile();
            const auto run =
                runVelqCli({"render", damaged.getFullPathName(), output.getFullPathName()});
            // In a build with sanitizers, a report in the output fails the case even if the exit
            // code looks right.
            EXPECT_FALSE(run.output.containsIgnoreCase("sanitizer")) << run.output;
            // Both outcomes are allowed, since how much can be recovered depends on the format and
            // the damage. A success must print its report and leave a file; a failure must exit
            // with 1, print one line and leave nothing, so a crash passes as neither.
            if (run.exitCode == 0)
                EXPECT_TRUE(run.output.contains("latency: ") && output.existsAsFile())
                    << run.output;
            else
                EXPECT_TRUE(run.exitCode == 1 && run.output.trim().indexOfChar('\n') == -1 &&
                            !output.exists())
                    << "exit " << run.exitCode << ": " << run.output;
        }
    }
}
} // namespace
} // namespace velq::test::cliformats
