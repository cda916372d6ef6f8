/*
 * Turns the arguments of the render command into one RenderOptions and holds the command's help
 * texts. The files are settled first, because --out-dir chooses between two forms that fill
 * different fields; the flags and numbers follow, and the parameter values come last, set on a
 * processor and read back as a snapshot. The checks here end in ConsoleApplication::fail, which
 * throws, so a caller gets complete options or none. Option names stand in the table, in the
 * parsing calls and in the help texts, which have to be changed together.
 */
#include "render/RenderOptions.h"

#include "CliSupport.h"
#include "PresetOption.h"

#include "processor/VelqAudioProcessor.h"

namespace velq::cli
{
namespace
{
constexpr int defaultBlockSize = 512;
// The largest block gives each file a buffer of two channels of 65536 floats, which is 512 KiB.
constexpr int maxBlockSize = 65536;
// Each file in work has a processor of its own, so this also limits how many of them the workers
// hold at once.
constexpr int maxJobs = 64;

// The number is how many values follow the option: two for --at, none for a flag such as --force.
// It has to agree with how the option is read below, because the table is what positionalArguments
// is given to find the file arguments.
const OptionTable renderOptionTable{
    {"--set", 1},   {"--at", 2},         {"--preset", 1},       {"--offline", 0},
    {"--block", 1}, {"--rate-check", 0}, {"--keep-latency", 0}, {"--channels", 1},
    {"--bits", 1},  {"--out-dir", 1},    {"--format", 1},       {"--force", 0},
    {"--jobs", 1},  {"--quiet", 0},      {"--report", 1},       {"--quality", 1},
};

/** The format of the standard output when --format does not name one. */
constexpr const char* defaultStreamFormat = "wav";

// No value means that --bits was not given. The choice is then left to chooseOutputFormat, which
// also receives the input's sample depth.
std::optional<SampleDepth> bitsOption(const juce::ArgumentList& args)
{
    const auto bits = choiceOption(args, "--bits", {"16", "24", "32f"}, {});
    if (bits == "16")
        return SampleDepth::int16;
    if (bits == "24")
        return SampleDepth::int24;
    if (bits == "32f")
        return SampleDepth::float32;
    return std::nullopt;
}

/** The parameter values every file is rendered with; the timed changes are checked here
    too, so that no file fails on them. */
ParameterSnapshot parameterSettings(const juce::ArgumentList& args,
                                    const std::vector<TimedChange>& changes)
{
    // Serves only to look up parameters and hold their values while they are set. It is never
    // prepared or run, and nothing but the snapshot outlives this function.
    VelqAudioProcessor processor;
    applyPresetOption(processor, args); // before --set, so single values can override it
    for (const auto& assignment : valuesOfOption(args, "--set"))
        applyAssignment(processor, assignment);
    // Parsed for the check alone and deliberately not applied: applying a change here would put
    // its value into the snapshot, and every file would start with it instead of reaching it at
    // its time.
    for (const auto& change : changes)
        parseAssignment(processor, change.assignment);
    return ParameterSnapshot::of(processor);
}

// Accepts the extension with or without its dot and in either case: ".FLAC" becomes "flac". An
// empty result is not an error but means that no format was named, and the two callers treat that
// differently.
juce::String formatOption(const juce::ArgumentList& args)
{
    const auto extension = lastValueOf(args, "--format").trimCharactersAtStart(".").toLowerCase();
    if (extension.isNotEmpty() && !writableExtensions().contains(extension))
        juce::ConsoleApplication::fail("--format expects one of " +
                                       writableExtensions().joinIntoString(", ") + ", got '" +
                                       extension + "'");
    return extension;
}

// Fills the fields of the folder form: outputFolder, inputs and outputExtension. The single-file
// fields input and output stay untouched.
void readBatchFiles(const juce::ArgumentList& args, const juce::StringArray& positional,
                    RenderOptions& options)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // getChildFile resolves a relative path against the working directory and takes an absolute
    // one as it stands, so both kinds work for the folder and for the inputs.
    options.outputFolder = here.getChildFile(lastValueOf(args, "--out-dir"));
    if (!options.outputFolder.isDirectory())
        juce::ConsoleApplication::fail("output folder does not exist: " +
                                       options.outputFolder.getFullPathName());
    if (positional.isEmpty())
        juce::ConsoleApplication::fail("render --out-dir DIR expects at least one input file");
    // Outputs in the folder are named after their inputs, and the standard input has no file name
    // to give.
    if (positional.contains("-"))
        juce::ConsoleApplication::fail("the standard input (-) goes with the single-file form "
                                       "render - OUT");
    for (const auto& path : positional)
        options.inputs.add(here.getChildFile(path));
    // May stay empty, unlike in the single-file form: without --format the files keep their own
    // extensions, so no default may be filled in here.
    options.outputExtension = formatOption(args);
}

// Chooses the form by --out-dir alone. Two file arguments with --out-dir are therefore two inputs,
// while without it they are IN and OUT; an empty --out-dir value counts as not given.
void readFiles(const juce::ArgumentList& args, RenderOptions& options)
{
    const auto positional = positionalArguments(args, renderOptionTable);
    if (lastValueOf(args, "--out-dir").isNotEmpty())
        return readBatchFiles(args, positional, options);
    if (positional.size() != 2)
        juce::ConsoleApplication::fail("render expects IN OUT, or IN... --out-dir DIR");
    options.input = AudioPath::fromArgument(positional[0], AudioPath::Direction::input);
    options.output = AudioPath::fromArgument(positional[1], AudioPath::Direction::output);
    // Read before the check below, so an unknown format is reported first, even where --format
    // would not be allowed at all.
    options.outputExtension = formatOption(args);
    if (!options.output.isStandardStream() && options.outputExtension.isNotEmpty())
        juce::ConsoleApplication::fail("--format goes with --out-dir or the standard output "
                                       "(-); otherwise the extension of OUT names the format");
    // "IN - --format .FLAC" arrives here with "flac" and keeps it, while "IN -" gets "wav". A
    // named OUT gets "wav" as well, so this value alone does not show that the audio goes to the
    // standard output.
    if (options.outputExtension.isEmpty())
        options.outputExtension = defaultStreamFormat;
}
} // namespace

// Reads the options in a fixed order, which decides the error a user sees first when several are
// wrong. Only settings.changes and settings.parameters depend on each other.
RenderOptions parseRenderOptions(const juce::ArgumentList& args)
{
    RenderOptions options;
    readFiles(args, options);
    options.force = hasFlag(args, "--force");
    // The numbers after the option's name are the default, the smallest and the largest value.
    options.jobs = integerOption(args, "--jobs", 1, 1, maxJobs);
    options.quiet = hasFlag(args, "--quiet");
    options.json = choiceOption(args, "--report", {"text", "json"}, "text") == "json";
    options.rateCheck = hasFlag(args, "--rate-check");

    auto& settings = options.settings;
    settings.offline = hasFlag(args, "--offline");
    // With a latency of 60 and an input of 1000 frames, a render normally processes 1060 frames
    // and drops the first 60; with this flag it processes 1000 and writes them all. The output has
    // 1000 frames either way.
    settings.keepLatency = hasFlag(args, "--keep-latency");
    // This is an upper limit for one call of the processor, not a fixed size: the last block of a
    // file is shorter, and timed changes split blocks further.
    settings.blockSize = integerOption(args, "--block", defaultBlockSize, 1, maxBlockSize);
    // The default 0 lies outside the range a user can give, so it can only mean that the option is
    // absent; the render then takes the input's channel count.
    settings.outputChannels = integerOption(args, "--channels", 0, 1, 2);
    settings.bits = bitsOption(args);
    // Left alone without the option. A request other than matchInput makes a render fail when its
    // output format has no lossy encoding, so a default must not be turned into an explicit
    // request here.
    if (const auto quality = lastValueOf(args, "--quality"); quality.isNotEmpty())
        settings.quality = parseQualityRequest(quality);
    // Only the times' syntax and sign can be checked now. Whether a change lies within a file
    // depends on that file's length and sample rate, so each render checks it again.
    settings.changes = parseTimedChanges(args);
    // Has to come after the changes are parsed, since it checks their assignments too. The preset
    // and the values are applied once here, and every file's processor is set from the same
    // snapshot.
    settings.parameters = parameterSettings(args, settings.changes);
    return options;
}

// Written by hand and not derived from renderOptionTable: an option added there has to be added
// here as well.
juce::String renderArgumentSummary()
{
    return "render IN OUT | render IN... --out-dir DIR [--format EXT] [--force] [--jobs N] "
           "[--set id=value]... [--at SECONDS id=value]... [--preset NAME_OR_FILE] "
           "[--offline] [--keep-latency] [--channels 1|2] [--bits 16|24|32f] [--quality Q] "
           "[--block N] [--report text|json] [--quiet] [--rate-check]; IN or OUT - is the "
           "standard input or output (OUT - with [--format EXT])";
}

// The two extension lists are filled in from writableExtensions and pipeableExtensions, so they
// follow the code. The other figures are plain text: the default block size of 512, for example,
// repeats defaultBlockSize and has to be changed with it.
juce::String renderDescription()
{
    // Much of this describes rules kept by the render itself, such as the dropped latency, the
    // mono output taken from the first channel and the removal of unfinished files. A change to
    // those rules in RenderJob has to be carried over into these paragraphs.
    return juce::String(
               "Runs the plug-in over audio files.\n"
               "\n"
               "Files: reads WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, CAF, Wave64, RF64 and "
               "the other formats libsndfile knows. Writes the format that the extension of "
               "the output names (") +
           writableExtensions().joinIntoString(", ") +
           ") at the input's sample rate (8000 to 768000 Hz), keeping the input's sample "
           "format and bit depth unless --bits 16|24|32f asks otherwise; a compressed input "
           "is written as 32-bit float (24-bit where the format holds no float). FLAC holds "
           "16 and 24 bits; --bits does not apply to Ogg and MP3. Audio the processor leaves "
           "untouched (bypass, after its 20 ms crossfade) "
           "comes back bit for bit at 8, 16 and 24 bits and in 32-bit float.\n"
           "\n"
           "Lossy outputs: MP3 is written at a constant bitrate, Ogg Vorbis and Opus at a "
           "variable one, by default at a quality no lower than the input's: the lowest "
           "setting whose bitrate (for Vorbis the nominal one libvorbis states) reaches the "
           "input's, which is its average (its size over its duration, ID3 tags left out, "
           "less 3 % for what framing adds) or the nominal bitrate a Vorbis file states, "
           "whichever is higher; the highest setting (MP3 320 kb/s, 160 kb/s below 32 kHz; "
           "Vorbis quality 1; Opus 256 kb/s per channel) where the input is lossless or its "
           "bitrate unknown (a stream). --quality Q sets it instead: a number from 0 (the "
           "smallest file) to 1 (the best sound), which libsndfile takes as the compression "
           "level 1 - Q (MP3 at the next standard bitrate up), or a bitrate such as 192k. "
           "The report names the bitrate mode, the setting and why.\n"
           "\n"
           "Pipes: - as IN reads the standard input and as OUT writes the standard output, "
           "so velq-cli fits in a chain: sox in.flac -t wav - | velq-cli render - - --preset "
           "\"Cream Glue\" | ffmpeg -i - out.m4a. The standard output takes the format "
           "--format EXT names, WAV when none; on a pipe " +
           pipeableExtensions().joinIntoString(", ") +
           " (the others complete their header after the audio, so they go to a file, or to "
           "a standard output redirected into one). A WAV on a pipe states the input's "
           "length, or the unknown length ffmpeg writes when the input is a stream that does "
           "not state one. From a pipe velq-cli reads WAV, AIFF, AU, Wave64, Ogg Vorbis, Opus "
           "and MP3 (FLAC and CAF only from files) until the stream ends. When the audio goes "
           "to the standard output, the report and the progress go to standard error. A "
           "damaged stream, a stream cut short of its stated length or a reader that closes "
           "the pipe early ends the render with an error and a non-zero exit status.\n"
           "\n"
           "Channels: mono and stereo files; more channels are refused. A mono file is "
           "processed as dual mono (the same signal on both inputs) and written as mono from "
           "the first (L/M) output; --channels 2 writes both outputs. So with the sides set "
           "differently only side a is heard: in L/R mode with unlinked sides, the settings "
           "of side b are not in the mono output; in M/S mode the mono signal is all mid (3 "
           "dB above the input) and the side channel silent, so the R/S settings change "
           "nothing.\n"
           "\n"
           "Alignment: the output lines up with the input sample for sample and has its "
           "length: the oversampling latency is removed and the processor runs on past the "
           "end over as many samples of silence, so nothing of the signal is cut. "
           "--keep-latency writes what a host records without delay compensation instead: "
           "the output delayed by the latency, its end cut. The latency is the one at the "
           "start of the file (an --at change of the oversampling choice shifts what "
           "follows).\n"
           "\n"
           "Many files: with --out-dir DIR each IN is rendered with the same settings into "
           "the existing folder DIR under its own name (the extension changed by --format "
           "EXT). An existing file there is replaced only with --force, an input never. "
           "--jobs N renders N files at once, each with a processor of its own. A failed "
           "file is reported with its name and does not stop the others; the exit status is "
           "0 only when every file succeeded. The single-file form replaces OUT if it "
           "exists, never IN. A render depends on nothing but its file and its settings, so "
           "GNU parallel can spread a folder over several machines (see the user guide).\n"
           "\n"
           "Settings: --set id=value sets a parameter: a number in its own units (dB, "
           "percent, a choice's index, 0/1), a choice's label as 'info' prints it (in any "
           "case: aSatType=grit, osRealtime=4X, aHighFreq=7.1k, eqMode=m/s) or, for a switch, "
           "on/off, true/false or yes/no; any other word is refused with the labels. "
           "--preset NAME_OR_FILE first loads a factory preset (name or key) or a preset "
           "file; --set values override it. --at SECONDS id=value changes a parameter at "
           "that time in the file, to the sample (repeatable; automation as a host plays it; "
           "values as for --set). --offline renders with the render oversampling choice "
           "(osRender) as a host's export does; otherwise osRealtime is used. --block N sets "
           "the host block size (default 512).\n"
           "\n"
           "Report (standard output; standard error when the audio goes to the standard "
           "output): after each file its format (for MP3, Vorbis and Opus the bitrate mode "
           "and setting), the latency, the integrated loudness (LUFS), loudness range (LU) "
           "and true peak (dBTP) of input and output after EBU R128, measured by libebur128 "
           "(a mono file as one channel), the output's sample peak and RMS and the meter "
           "needles at the end. --report json prints one JSON object per file and line "
           "instead (a failed file with its \"error\"). --rate-check adds the speed against "
           "real time.\n"
           "\n"
           "Progress: on a terminal, a line on standard error shows each file's percentage "
           "(for a stream of unknown length, the time reached), speed (times real time) and "
           "time left; nothing of it when standard error is not a terminal, and --quiet "
           "silences it. Control-C stops the renders and removes their unfinished files.";
}
} // namespace velq::cli
