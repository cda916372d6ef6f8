/*
 * Runs the command-line program inside real bash pipelines, with sox, ffmpeg, head and cat on the
 * other side of the pipe. Apart from the terminal test, each test fills a PipeFolder with the same
 * noise as FLAC and WAV, passes a command string to runPipeline, and judges the exit statuses, the
 * messages and the audio left in the folder. The command strings must do their own redirecting to
 * errors.txt and report.txt, because runPipeline reads the messages back from those files.
 */
#include "SoundFiles.h"
#include "support/BuildKind.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::clipipes
{
namespace
{
constexpr int rate = 48000;

/** A pipeline run by bash in the folder, velq-cli on its PATH as "velq-cli". `exitCodes`
    holds each command's exit status (bash's PIPESTATUS), `errors` and `report` what the
    commands sent to errors.txt and report.txt. */
struct Pipeline
{
    // Kept as text in pipeline order, so a test can compare the joined list: "0 0" means that both
    // commands of a two-part pipeline succeeded.
    juce::StringArray exitCodes;
    juce::String errors, report;
};

Pipeline runPipeline(const ScratchFolder& folder, const juce::String& commands)
{
    const auto cliFolder = velq::test::folderWithVelqCliAsTyped(folder.folder);
    // The echo has to follow the pipeline directly, since bash overwrites PIPESTATUS after every
    // command. The single quotes keep a folder path with spaces in one piece.
    const auto script = "cd '" + folder.folder.getFullPathName() + "' && PATH='" +
                        cliFolder.getFullPathName() + "':\"$PATH\" && " + commands +
                        "; echo \"status ${PIPESTATUS[*]}\"";
    const auto run = runCommand({"bash", "-c", script});
    Pipeline pipeline;
    // The last "status " is the one to parse, because the commands may have printed text of their
    // own before it. An output ending in "status 0 1" gives the two entries "0" and "1".
    pipeline.exitCodes = juce::StringArray::fromTokens(
        run.output.fromLastOccurrenceOf("status ", false, false).trim(), " ", "");
    // A file that no command wrote loads as an empty string, so a pipeline without a redirect
    // simply leaves its field empty.
    pipeline.errors = (folder / "errors.txt").loadFileAsString();
    pipeline.report = (folder / "report.txt").loadFileAsString();
    return pipeline;
}

/** Stereo noise in a FLAC file (which sox turns into WAV on the way) and its WAV twin. */
struct PipeFolder : ScratchFolder
{
    /** A second, a quarter of it in the -O0 sanitizer build. */
    explicit PipeFolder(double seconds = sanitizedBuild ? 0.25 : 1.0)
        : numFrames((juce::int64)(seconds * rate))
    {
        // Both files are written from this one vector at 24 bits, so a render of either can serve
        // as the reference for the other.
        const auto samples = noiseSamples(2, numFrames, 0.4);
        writeSoundFile(*this / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, rate, 2, samples);
        writeSoundFile(*this / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, 2, samples);
    }
    // Frames per channel: 1.0 s gives 48000, and the sanitizer build's 0.25 s gives 12000. The
    // tests compare decoded lengths with it.
    juce::int64 numFrames;
};

/** The same settings for the shell and as arguments. */
const char* const settingsForShell =
    "--preset 'Cream Glue' --set aSatType=grit --set osRealtime=4x";
// Must say the same as settingsForShell, or the byte comparison below fails. 'Cream Glue' needs no
// quotes here because it is already a single argument.
const juce::StringArray settings{"--preset",      "Cream Glue", "--set",
                                 "aSatType=grit", "--set",      "osRealtime=4x"};

TEST(CliPipes, SoxIntoVelqIntoAFileEqualsTheFileToFileRender)
{
    PipeFolder folder;
    // The audio goes to a named file, which leaves standard output free for the report. Both
    // redirects belong to velq-cli alone, so a complaint from sox does not reach errors.txt.
    const auto piped = runPipeline(
        folder,
        juce::String(
            "sox in.flac -t wav - | velq-cli render - piped.wav >report.txt 2>errors.txt ") +
            settingsForShell);
    EXPECT_EQ(piped.exitCodes.joinIntoString(" "), "0 0") << piped.errors;
    EXPECT_TRUE(piped.report.contains("standard input -> " + folder.path("piped.wav")))
        << piped.report;
    // The reference run reads in.flac directly, without sox or a pipe, under the same settings.
    const auto file = runVelqCli(
        joinArguments({{"render", folder.path("in.flac"), folder.path("file.wav")}, settings}));
    ASSERT_EQ(file.exitCode, 0) << file.output;
    juce::MemoryBlock fromPipe, fromFile;
    (folder / "piped.wav").loadFileAsData(fromPipe);
    (folder / "file.wav").loadFileAsData(fromFile);
    // Two channels of 3 bytes make 6 bytes a frame, so 48000 frames need 288000 bytes plus a
    // header. Without this check two missing or empty files would compare as equal.
    EXPECT_GT(fromFile.getSize(), (size_t)folder.numFrames * 6);
    EXPECT_EQ(fromPipe, fromFile) << "the same bytes";
}

TEST(CliPipes, StandardOutputCarriesOnlyAudioInEachPipeableFormat)
{
    PipeFolder folder;
    // Neither this render nor the piped ones below pass any settings, so their samples are
    // comparable.
    ASSERT_EQ(runVelqCli({"render", folder.path("in.wav"), folder.path("file.wav")}).exitCode, 0);
    const auto reference = readSoundFile(folder / "file.wav");
    struct Case
    {
        const char* format; // --format, or none: WAV
        const char* reader; // what the next program is: it decodes into out.wav
        // 0.0 demands identical samples. A negative value ends the case once the reader has
        // decoded at least one frame.
        double tolerance;   // of the decoded samples against the file render
    };
    const auto cases = casesForThisBuild<Case>(
        {
            {"", "sox -t wav - out.wav", 0.0},
            {"--format flac", "sox -t flac - out.wav", 0.0},
            {"", "ffmpeg -v error -f wav -i - -c:a pcm_s24le out.wav", 0.0},
            {"--format mp3", "ffmpeg -v error -f mp3 -i - out.wav", -1.0},
            {"--format ogg", "ffmpeg -v error -f ogg -i - out.wav", -1.0},
        },
        2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        (folder / "out.wav").deleteFile();
        // out.wav was deleted just before, so the file read below can only come from this case's
        // reader. An empty format leaves out --format altogether.
        const auto run = runPipeline(folder, juce::String("velq-cli render in.wav - ") + c.format +
                                                 " 2>errors.txt | " + c.reader);
        EXPECT_EQ(run.exitCodes.joinIntoString(" "), "0 0") << run.errors;
        // With the audio on standard output the report has to move to standard error; a line of it
        // among the audio bytes would corrupt the stream for the reader.
        EXPECT_TRUE(run.errors.contains("-> standard output")) << "report on stderr";
        const auto decoded = readSoundFile(folder / "out.wav");
        ASSERT_GT(decoded.numFrames(), 0);
        if (c.tolerance < 0.0) // lossy: the codecs pad and delay; the length is enough
            continue;
        // Equal lengths are asserted first because the loop indexes the decoded samples by the
        // reference's size.
        ASSERT_EQ(decoded.numFrames(), reference.numFrames());
        for (size_t i = 0; i < reference.samples.size(); ++i)
            ASSERT_NEAR(decoded.samples[i], reference.samples[i], c.tolerance) << i;
    }
}

TEST(CliPipes, AStreamOfUnstatedLengthIsReadToItsEnd)
{
    // ffmpeg writes a WAV of unknown length on a pipe; velq-cli reads it to the end and
    // writes its own WAV of unknown length on.
    PipeFolder folder;
    // The statuses cover all three commands, while errors.txt holds only the messages of velq-cli
    // in the middle.
    const auto run = runPipeline(
        folder, "ffmpeg -v error -i in.flac -f wav - | velq-cli render - - 2>errors.txt | "
                "ffmpeg -v error -f wav -i - -c:a pcm_s24le out.wav");
    EXPECT_EQ(run.exitCodes.joinIntoString(" "), "0 0 0") << run.errors;
    // The exact frame count shows that nothing was lost or added on the way through two streams.
    // The report must name the same number, for example "48000 frames".
    EXPECT_EQ(readSoundFile(folder / "out.wav").numFrames(), folder.numFrames);
    EXPECT_TRUE(run.errors.contains(juce::String(folder.numFrames) + " frames")) << run.errors;
}

TEST(CliPipes, BadStreamsAndClosedPipesFailWithAClearMessage)
{
    // Long enough that the encoded output overfills a pipe's buffer (64 KiB) at once.
    PipeFolder folder(sanitizedBuild ? 3.0 : 10.0);
    struct Case
    {
        const char* what;
        const char* commands;
        // Matched as a part of the output, so an entry may leave out wording around it, as " it
        // announced" does with the start of its sentence.
        const char* message;
    };
    // The input is 10 s at 6 bytes a frame, about 2.88 MB, or 864000 bytes in the sanitizer build.
    // The first 100000 bytes are therefore well short of what the header announces, and --at 99
    // lies beyond either length.
    const Case cases[] = {
        {"garbage on stdin", "echo garbage | velq-cli render - out.wav 2>errors.txt",
         "cannot read standard input: Format not recognised. (from a pipe velq-cli reads WAV, "
         "AIFF, AU, Wave64, Ogg Vorbis, Opus and MP3)"},
        {"a WAV cut short", "head -c 100000 in.wav | velq-cli render - out.wav 2>errors.txt",
         " it announced (cut short or damaged; from a pipe velq-cli reads "},
        {"FLAC, which libsndfile cannot read from a pipe",
         "cat in.flac | velq-cli render - out.wav 2>errors.txt", "cannot read standard input: "},
        {"an unknown format", "velq-cli render in.wav - --format mp4 2>errors.txt | cat",
         "--format expects one of wav, aif, aiff, flac, caf, w64, rf64, ogg, oga, opus, mp3, "
         "got 'mp4'"},
        {"a format that needs seeking", "velq-cli render in.wav - --format aiff 2>errors.txt | cat",
         "AIFF cannot go to a pipe: its header is completed after the audio (standard output); "
         "a pipe takes wav, flac, ogg, oga, opus, mp3 (--format), or redirect the output to a "
         "file"},
        {"a reader that stops early",
         "velq-cli render in.wav - 2>errors.txt | head -c 1000 >/dev/null",
         "write error on standard output: "},
        {"an MP3 reader that stops early",
         "velq-cli render in.wav - --format mp3 2>errors.txt | head -c 1000 >/dev/null",
         "write error on standard output: "},
        {"a change beyond a stream's end",
         "ffmpeg -v error -i in.flac -f wav - | velq-cli render - out.wav --at 99 bypass=on "
         "2>errors.txt",
         "--at 99 lies beyond the end of standard input"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto run = runPipeline(folder, c.commands);
        ASSERT_FALSE(run.exitCodes.isEmpty());
        // velq-cli comes first in the commands that begin with its name and second behind echo,
        // head, cat or ffmpeg. A new case must keep to one of these two shapes, or the wrong
        // status is checked.
        const auto velqStatus = c.commands[0] == 'v' ? run.exitCodes[0] : run.exitCodes[1];
        EXPECT_EQ(velqStatus, "1") << run.exitCodes.joinIntoString(" ") << ": " << run.errors;
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors;
        EXPECT_EQ(run.errors.trim().indexOfChar('\n'), -1) << "one line: " << run.errors;
        // The cases share one folder and out.wav is not deleted between them, so a file left by
        // one case also fails those after it.
        EXPECT_FALSE((folder / "out.wav").exists());
    }
}

TEST(CliPipes, AFormatThatNeedsSeekingGoesToAStandardOutputRedirectedToAFile)
{
    PipeFolder folder;
    // The shell opens out.aiff itself, so standard output is a regular file that can seek, and the
    // same format that is refused on a pipe must succeed. A single command leaves the single
    // status "0".
    const auto run = runPipeline(folder, "velq-cli render in.wav - --format aiff >out.aiff "
                                         "2>errors.txt");
    EXPECT_EQ(run.exitCodes.joinIntoString(" "), "0") << run.errors;
    const auto out = readSoundFile(folder / "out.aiff");
    EXPECT_EQ(out.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    EXPECT_EQ(out.numFrames(), folder.numFrames);
}

TEST(CliPipes, TerminalsAreRefused)
{
    // The trailing /dev/null takes the session log that script would otherwise write to a file;
    // the text checked below is what script passes on to its own output.
    PipeFolder folder;
    // script(1) gives the command a terminal for its standard streams.
    const auto toTerminal = runCommand(
        {"script", "-qec", juce::String(VELQ_CLI_PATH) + " render " + folder.path("in.wav") + " -",
         "/dev/null"});
    EXPECT_TRUE(toTerminal.output.contains("standard output is a terminal")) << toTerminal.output;
    const auto fromTerminal = runCommand(
        {"script", "-qec", juce::String(VELQ_CLI_PATH) + " render - " + folder.path("out.wav"),
         "/dev/null"});
    EXPECT_TRUE(fromTerminal.output.contains("standard input is a terminal"))
        << fromTerminal.output;
    EXPECT_FALSE((folder / "out.wav").exists());
}
} // namespace
} // namespace velq::test::clipipes
