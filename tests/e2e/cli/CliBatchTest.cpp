/*
 * Runs velq-cli on several inputs at once and checks its exit codes, its messages and the files it
 * leaves. Each batch test builds its own BatchFolder, so outputs of one test can't satisfy or
 * block another. The tests cover a bad file among good ones, the rules for replacing existing
 * files, and when the progress line appears. Within the overwrite test the order matters, since
 * each later run depends on the files the first one made.
 */
#include "SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::clibatch
{
namespace
{
constexpr int rate = 48000;

/** Three good inputs in three formats and one that is not audio. */
struct BatchFolder : ScratchFolder
{
    // The good files differ in container, sample format and length, and between them in channel
    // count and sample rate, so a job that kept something from another file would be likely to
    // show it. The out folder exists before any run.
    BatchFolder()
    {
        (*this / "out").createDirectory();
        writeSoundFile(*this / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 2,
                       noiseSamples(2, 30000, 0.5, 1));
        writeSoundFile(*this / "b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, 1,
                       noiseSamples(1, 20000, 0.5, 2));
        writeSoundFile(*this / "c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2,
                       noiseSamples(2, 25000, 0.5, 3));
        (*this / "broken.wav").replaceWithText("RIFF and then nothing useful");
    }
    juce::StringArray inputs(std::initializer_list<const char*> names) const
    {
        juce::StringArray paths;
        for (const auto* name : names)
            paths.add(path(name));
        return paths;
    }
};

// Shared by the batch run and the single runs of the first test; their outputs can match only if
// both use the same settings.
const juce::StringArray settings{"--set", "aDrive=10", "--set", "osRealtime=2"};

TEST(CliBatch, RendersEveryGoodFileAndNamesTheOneThatFailed)
{
    BatchFolder folder;
    // The broken file comes second, with good ones after it, so a batch that stopped at the first
    // failure would lack b.flac and c.aiff. Two jobs for four files also make the workers take on
    // more than one file between them.
    const auto run =
        runVelqCli(joinArguments({{"render"},
                                  folder.inputs({"a.wav", "broken.wav", "b.flac", "c.aiff"}),
                                  {"--out-dir", folder.path("out"), "--jobs", "2"},
                                  settings}));
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("'" + folder.path("broken.wav") + "'")) << run.output;
    EXPECT_TRUE(run.output.contains("1 of 4 files failed")) << run.output;

    // Each output is what rendering its file alone gives: each job had a processor of its
    // own with the same settings.
    for (const auto* name : {"a.wav", "b.flac", "c.aiff"})
    {
        SCOPED_TRACE(name);
        // The name is appended straight to the path, giving "alonea.wav" beside the inputs. No
        // further folder is needed, and the file count of out isn't disturbed.
        const auto alone = runVelqCli(joinArguments(
            {{"render", folder.path(name), (folder / "alone").getFullPathName() + name},
             settings}));
        ASSERT_EQ(alone.exitCode, 0) << alone.output;
        const auto expected = readSoundFile((folder / "alone").getFullPathName() + name);
        const auto batch = readSoundFile(folder.folder.getChildFile("out").getChildFile(name));
        EXPECT_EQ(batch.format, expected.format);
        EXPECT_EQ(batch.sampleRate, expected.sampleRate);
        // Exact equality, with no tolerance: the result may not depend on which other files were
        // rendered in the same run.
        EXPECT_TRUE(batch.samples == expected.samples);
    }
    EXPECT_FALSE((folder / "out/broken.wav").exists());
    // Counts files of every name, so a leftover temporary file would raise the number above three.
    EXPECT_EQ((folder / "out").getNumberOfChildFiles(juce::File::findFiles), 3)
        << "only the three outputs, no unfinished file";
}

TEST(CliBatch, ReplacesAnOutputOnlyWhenForcedAndAnInputNever)
{
    BatchFolder folder;
    const auto out = folder.path("out");
    ASSERT_EQ(runVelqCli(joinArguments({{"render"},
                                        folder.inputs({"a.wav", "c.aiff"}),
                                        {"--out-dir", out, "--format", "flac", "--bits", "24"}}))
                  .exitCode,
              0);
    const auto firstRender = (folder / "out/a.flac").getLastModificationTime();

    const auto again = runVelqCli(joinArguments(
        {{"render"}, folder.inputs({"a.wav", "c.aiff"}), {"--out-dir", out, "--format", "flac"}}));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.output.contains("add --force")) << again.output;
    EXPECT_EQ((folder / "out/a.flac").getLastModificationTime(), firstRender);

    // The command of the first run with --force added; it must now succeed over the files already
    // there.
    const auto forced = runVelqCli(
        joinArguments({{"render"},
                       folder.inputs({"a.wav", "c.aiff"}),
                       {"--out-dir", out, "--format", "flac", "--bits", "24", "--force"}}));
    EXPECT_EQ(forced.exitCode, 0) << forced.output;

    juce::MemoryBlock before;
    (folder / "a.wav").loadFileAsData(before);
    // Writing WAV into the input folder makes a.wav its own output, which is refused despite
    // --force. c.aiff becomes c.wav, a new name, so it is still rendered although the run as a
    // whole reports failure.
    const auto ontoInputs = runVelqCli(joinArguments(
        {{"render"},
         folder.inputs({"a.wav", "c.aiff"}),
         {"--out-dir", folder.folder.getFullPathName(), "--force", "--format", "wav"}}));
    EXPECT_NE(ontoInputs.exitCode, 0);
    EXPECT_TRUE(ontoInputs.output.contains("refusing to overwrite the input file '" +
                                           folder.path("a.wav") + "'"))
        << ontoInputs.output;
    juce::MemoryBlock after;
    (folder / "a.wav").loadFileAsData(after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE((folder / "c.wav").existsAsFile()) << "c.aiff as WAV is no input";
}

TEST(CliBatch, ShowsProgressOnlyOnATerminal)
{
    ScratchFolder folder;
    // Long enough at 8x oversampling that the line is drawn at least once.
    writeSoundFile(folder / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2,
                   noiseSamples(2, 20 * rate, 0.3));
    const juce::String render = juce::String(VELQ_CLI_PATH) + " render " + folder.path("long.wav") +
                                " " + folder.path("out.wav") + " --set osRealtime=3";
    // script(1) runs the command on a pseudo-terminal.
    const auto onTerminal = runCommand({"script", "-qec", render, "/dev/null"});
    // The next two runs each change one condition: --quiet on a terminal, then no terminal without
    // --quiet. Neither may show progress.
    const auto quiet = runCommand({"script", "-qec", render + " --quiet", "/dev/null"});
    const auto piped = runVelqCli(
        {"render", folder.path("long.wav"), folder.path("out.wav"), "--set", "osRealtime=3"});

    // The carriage return goes back to the start of the line to redraw it, and "\033[K" erases
    // what remains of the longer text before.
    EXPECT_TRUE(onTerminal.output.contains("\rlong.wav ") && onTerminal.output.contains("\033[K") &&
                onTerminal.output.contains(" left"))
        << onTerminal.output;
    // (On the terminal every line ends in "\r\n": the progress line's mark is its erasing
    // code.)
    for (const auto* run : {&quiet, &piped})
    {
        // The latency line must survive both cases, which also proves that the missing progress
        // isn't just missing output.
        EXPECT_TRUE(run->output.contains("latency: ")) << run->output;
        EXPECT_FALSE(run->output.contains("\033[K") || run->output.contains(" left"))
            << run->output;
    }
    // Checked for the pipe alone: no terminal turns "\n" into "\r\n" there, so a carriage return
    // could only come from the program.
    EXPECT_FALSE(piped.output.contains("\r")) << piped.output;
}
} // namespace
} // namespace velq::test::clibatch
