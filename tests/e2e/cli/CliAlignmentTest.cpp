/*
 * Renders generated sound files with velq-cli and compares the samples it writes. Most checks set
 * two renders against each other, so no stored reference is needed; the sine is the exception and
 * is held against its own input. The first test covers time alignment at four oversampling
 * choices, the second the equality of mono and two-channel processing. Inputs are written first,
 * then rendered, and exit codes and lengths are checked before samples are indexed in the
 * alignment test.
 */
#include "SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::clialignment
{
namespace
{

constexpr int sampleRate = 48000;
// Float files keep integer rounding out of the results, which lets most comparisons demand exact
// equality.
constexpr int floatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

TEST(CliAlignment, OutputLinesUpWithTheInputAndKeepsItsLengthAtEveryOversampling)
{
    // The --keep-latency render of the input followed by silence is what a host records:
    // the aligned render must be that, shifted back by the printed latency, to the sample.
    constexpr int length = 12000, silence = 200;
    ScratchFolder folder;
    auto samples = noiseSamples(2, length, 0.5);
    ASSERT_TRUE(writeSoundFile(folder / "in.wav", floatWav, sampleRate, 2, samples));
    // The samples are interleaved, so 200 frames of silence take 400 values. The padding pushes
    // the delayed end of the signal out of the --keep-latency render, and it bounds the latency
    // this test can handle: the last index read is 11999 + latency, which must stay below 12200.
    samples.resize(samples.size() + 2 * silence, 0.0);
    ASSERT_TRUE(writeSoundFile(folder / "padded.wav", floatWav, sampleRate, 2, samples));
    // With the EQ and the saturation out, only the oversampling filters touch the signal: a
    // low sine comes through unchanged where it lines up.
    ASSERT_TRUE(writeSoundFile(folder / "sine.wav", floatWav, sampleRate, 2,
                               sineSamples(2, length, 0.5, 1000.0, sampleRate)));

    for (const auto* choice : {"0", "1", "2", "3"})
    {
        SCOPED_TRACE(juce::String("osRealtime=") + choice);
        const juce::StringArray settings{"--set", juce::String("osRealtime=") + choice,
                                         "--set", "aDrive=9",
                                         "--set", "aSatType=1"};
        const auto aligned = runVelqCli(joinArguments(
            {{"render", folder.path("in.wav"), folder.path("aligned.wav")}, settings}));
        const auto kept = runVelqCli(joinArguments(
            {{"render", folder.path("padded.wav"), folder.path("kept.wav"), "--keep-latency"},
             settings}));
        // Each pass writes to the same file names, so stopping here avoids comparing a file that
        // an earlier pass may have left.
        ASSERT_EQ(aligned.exitCode, 0) << aligned.output;
        ASSERT_EQ(kept.exitCode, 0) << kept.output;
        const auto latency = printedLatency(aligned.output);
        EXPECT_EQ(latency, printedLatency(kept.output));
        // Comparing two truth values checks both directions: choice 0 must report no latency and
        // the other three must report some. The juce::String makes this a comparison of text and
        // not of pointers.
        EXPECT_EQ(latency > 0, juce::String(choice) != "0") << aligned.output;

        const auto alignedOut = readSoundFile(folder / "aligned.wav");
        const auto keptOut = readSoundFile(folder / "kept.wav");
        ASSERT_EQ(alignedOut.numFrames(), length);
        ASSERT_EQ(keptOut.numFrames(), length + silence);
        // With a latency of 60, for example, aligned frame 0 must equal kept frame 60, and frame
        // 11999 must equal frame 12059. No tolerance is given, so being off by one frame fails on
        // noise.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ(alignedOut.sample(ch, i), keptOut.sample(ch, i + latency))
                    << "channel " << ch << ", frame " << i;

        const auto neutral = runVelqCli(
            {"render", folder.path("sine.wav"), folder.path("neutral.wav"), "--set",
             juce::String("osRealtime=") + choice, "--set", "eqBypass=1", "--set", "satBypass=1"});
        ASSERT_EQ(neutral.exitCode, 0) << neutral.output;
        const auto in = readSoundFile(folder / "sine.wav");
        const auto out = readSoundFile(folder / "neutral.wav");
        ASSERT_EQ(out.numFrames(), length);
        // The tolerance is tight enough to reveal a shift: moving a 1000 Hz sine of amplitude 0.5
        // by one frame at 48000 Hz changes it by up to about 0.065, over thirty times the limit.
        for (int i = 200; i < length - 200; ++i) // away from the filters' start and end
            ASSERT_NEAR(out.sample(0, i), in.sample(0, i), 2.0e-3) << "frame " << i;
    }
}

TEST(CliAlignment, MonoIsTheFirstChannelOfTheSameSignalOnBothSides)
{
    ScratchFolder folder;
    const auto mono = noiseSamples(1, 24000, 0.4);
    std::vector<double> stereo;
    // Writes each mono value twice in a row, which is one interleaved stereo frame: 0.1, 0.2
    // becomes 0.1, 0.1, 0.2, 0.2.
    for (const auto x : mono)
        stereo.insert(stereo.end(), {x, x});
    ASSERT_TRUE(writeSoundFile(folder / "mono.wav", floatWav, sampleRate, 1, mono));
    ASSERT_TRUE(writeSoundFile(folder / "stereo.wav", floatWav, sampleRate, 2, stereo));
    const juce::StringArray settings{"--set", "aDrive=12",  "--set", "aSatType=1",
                                     "--set", "aLowGain=4", "--set", "vintage=1"};
    auto render = [&](const char* in, const char* out, juce::StringArray extra)
    {
        const auto run = runVelqCli(
            joinArguments({{"render", folder.path(in), folder.path(out)}, settings, extra}));
        // An ASSERT can't be used in a lambda that returns a value, so a failed run is recorded
        // and the test carries on.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return readSoundFile(folder / out);
    };
    const auto fromStereo = render("stereo.wav", "stereo-out.wav", {});
    const auto fromMono = render("mono.wav", "mono-out.wav", {});
    const auto fromMonoKeptAsStereo = render("mono.wav", "mono-2ch.wav", {"--channels", "2"});
    // In M/S the mono signal is all mid: settings of the side channel change nothing.
    const auto midSide = render("mono.wav", "ms.wav", {"--set", "eqMode=1", "--set", "satMode=1"});
    // Repeats the two mode settings of the run before and adds the unlinking and the b settings,
    // so a difference between the two outputs can only come from these additions.
    const auto midSideWithSideSettings =
        render("mono.wav", "ms-side.wav",
               {"--set", "eqMode=1", "--set", "satMode=1", "--set", "eqLink=0", "--set",
                "satLink=0", "--set", "bDrive=18", "--set", "bHighGain=-6", "--set", "bMix=50"});

    // A mono input stays mono unless --channels asks for two. Both counts are asserted because the
    // loop below reads channel 1 of the second file.
    ASSERT_EQ(fromMono.numChannels, 1);
    ASSERT_EQ(fromMonoKeptAsStereo.numChannels, 2);
    ASSERT_EQ(fromMono.numFrames(), fromStereo.numFrames());
    EXPECT_NE(fromStereo.sample(0, 5000), mono[5000]) << "the settings change the signal";
    for (juce::int64 i = 0; i < fromStereo.numFrames(); ++i)
    {
        ASSERT_EQ(fromMono.sample(0, i), fromStereo.sample(0, i)) << i;
        ASSERT_EQ(fromMonoKeptAsStereo.sample(0, i), fromStereo.sample(0, i)) << i;
        ASSERT_EQ(fromMonoKeptAsStereo.sample(1, i), fromStereo.sample(1, i)) << i;
        ASSERT_EQ(midSideWithSideSettings.sample(0, i), midSide.sample(0, i)) << i;
    }
}
} // namespace
} // namespace velq::test::clialignment
