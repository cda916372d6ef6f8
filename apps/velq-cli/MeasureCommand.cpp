/*
 * Runs one of five measurements on the plug-in and writes the resulting table as CSV or JSON.
 * runMeasure looks up the kind, checks the options against the kind's own list, reads them into a
 * MeasureRequest, runs the measurement and only then formats and writes. Every check that fails
 * throws out of the command through ConsoleApplication::fail. The target file is touched last, so
 * an error on the way leaves an earlier result in place.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "measure/Measurements.h"
#include "measure/Spectrum.h"

#include <array>
#include <iostream>

namespace velq::cli
{
namespace
{
using measure::MeasurementTable;
using measure::MeasureRequest;

constexpr double lowestRate = 22050.0, highestRate = 192000.0;
constexpr int smallestFft = 4096, largestFft = 262144;
constexpr int fewestPoints = 2, mostPoints = 2000;
constexpr double quietestDbfs = -120.0, loudestDbfs = 12.0;
constexpr double maximumDriveDb = 18.0;
// The upper limit moves with the sample rate: 0.45 x 48000 Hz allows tones up to 21600 Hz.
constexpr double lowestToneHz = 20.0, highestToneFractionOfRate = 0.45;
// At 48 kHz none of these folds back onto its own harmonics below the 48th, so aliases and
// harmonics stay apart (a tone of 12 kHz, a quarter of the rate, would alias only onto its
// harmonics and DC).
constexpr std::array<double, 11> aliasTonesHz{1000.0,  2500.0,  3500.0,  5000.0,  7000.0, 9500.0,
                                              11000.0, 13000.0, 15500.0, 17000.0, 19000.0};

// Ties a kind's name on the command line to the function that measures it and to the options it
// accepts. An option read in readRequest reaches a kind only if it is listed here, since
// checkOptions refuses it otherwise.
struct MeasureKind
{
    const char* name;
    MeasurementTable (*run)(const MeasureRequest&);
    juce::StringArray options; // besides --format and --output
};

// The table is built once, on the first call, and lives until the program ends, so the reference
// findKind returns stays valid. A new kind also needs the array size here, the list in findKind's
// message and the help text to be extended.
const std::array<MeasureKind, 5>& measureKinds()
{
    static const std::array<MeasureKind, 5> kinds{{
        {"eq", measure::measureEq, {"--rate", "--os", "--points"}},
        {"harmonics",
         measure::measureHarmonics,
         {"--rate", "--os", "--fft", "--level", "--drives"}},
        {"thd", measure::measureThd, {"--rate", "--os", "--fft", "--levels", "--drives"}},
        {"alias", measure::measureAlias, {"--rate", "--fft", "--level", "--drives", "--tones"}},
        {"latency", measure::measureLatency, {"--rate"}},
    }};
    return kinds;
}

const MeasureKind& findKind(const juce::ArgumentList& args)
{
    // args[0] is the command word, so the kind is the second argument. The match is
    // case-sensitive, and a missing kind becomes an empty name, for which the message leaves out
    // the "got" part.
    const auto name = args.size() > 1 ? args[1].text : juce::String();
    for (const auto& kind : measureKinds())
        if (name == kind.name)
            return kind;
    juce::ConsoleApplication::fail("measure expects a kind: eq, harmonics, thd, alias or latency" +
                                   (name.isEmpty() ? juce::String() : ", got '" + name + "'"));
    return measureKinds()[0]; // not reached: fail throws
}

/** Every argument after the kind is an option the kind takes, followed by its value. */
void checkOptions(const juce::ArgumentList& args, const MeasureKind& kind)
{
    // Walks in pairs from the first argument after the kind. For "measure eq --os 4x", i = 2
    // checks "--os", skips its value at 3 and ends at 4. An option and its value must be separate
    // arguments: "--os=4x" is one text that no list contains, so it is refused.
    for (int i = 2; i < args.size(); i += 2)
    {
        const auto& option = args[i].text;
        if (option != "--format" && option != "--output" && !kind.options.contains(option))
            juce::ConsoleApplication::fail(option.startsWith("--")
                                               ? "measure " + juce::String(kind.name) +
                                                     " does not take " + option
                                               : "unexpected argument '" + option + "'");
        // Tested after the name, so an unknown option at the end is reported as unknown rather
        // than as lacking a value.
        if (i + 1 >= args.size())
            juce::ConsoleApplication::fail(option + " needs a value");
    }
}

// Both ends are included, so -40 to 6 in steps of 1 gives 47 levels. The step must be positive or
// the loop does not end.
std::vector<double> levelsFromTo(double from, double to, double step)
{
    std::vector<double> levels;
    // The small margin keeps the last level when repeated addition lands slightly above the end.
    for (auto level = from; level <= to + 1e-9; level += step)
        levels.push_back(level);
    return levels;
}

// Needed besides the range check in readRequest, whose upper bound for --tones is a fixed 96000 Hz
// whatever the rate. The default tones pass through here as well: 19000 Hz needs a rate of about
// 42.2 kHz or more.
void checkTones(const std::vector<double>& tones, double sampleRate)
{
    for (auto tone : tones)
        if (tone < lowestToneHz || tone > highestToneFractionOfRate * sampleRate)
            juce::ConsoleApplication::fail("--tones: " + juce::String(tone) +
                                           " Hz lies outside 20 Hz to 0.45 x the sample rate");
}

// Fills every field whatever the kind. Options the kind does not take were refused by checkOptions
// beforehand, so their fields simply hold the defaults.
MeasureRequest readRequest(const juce::ArgumentList& args, const MeasureKind& kind)
{
    const bool isAlias = juce::String(kind.name) == "alias";
    MeasureRequest request;
    // Kept as an optional because an absent rate means two things: 48000 Hz for sampleRate, but
    // three rates for the rates list. With --rate 96000 both hold just 96000.
    const auto rate = numberOption(args, "--rate", lowestRate, highestRate);
    request.sampleRate = rate.value_or(48000.0);
    request.rates =
        rate ? std::vector<double>{*rate} : std::vector<double>{44100.0, 48000.0, 96000.0};
    // Stays empty when --os is absent; the help text names a different default for eq than for
    // harmonics and thd, so no common one is filled in here.
    request.oversampling = lastValueOf(args, "--os").toLowerCase();
    request.points = integerOption(args, "--points", 241, fewestPoints, mostPoints);
    request.fftSize = integerOption(args, "--fft", 32768, smallestFft, largestFft);
    // integerOption checks only the bounds: 5000 lies within them but is refused here, while both
    // bounds, 2^12 and 2^18, pass.
    if (!measure::Spectrum::isPowerOfTwo(request.fftSize))
        juce::ConsoleApplication::fail("--fft expects a power of two");
    // The alias kind has defaults of its own, a level of -3 instead of -6 dBFS and the single
    // drive 18 instead of 6, 12 and 18. The help text repeats these numbers and must follow any
    // change.
    request.levelDbfs =
        numberOption(args, "--level", quietestDbfs, loudestDbfs).value_or(isAlias ? -3.0 : -6.0);
    request.levels = numberListOption(args, "--levels", quietestDbfs, loudestDbfs,
                                      levelsFromTo(-40.0, 6.0, 1.0));
    request.drives = numberListOption(args, "--drives", 0.0, maximumDriveDb,
                                      isAlias ? std::vector<double>{18.0}
                                              : std::vector<double>{6.0, 12.0, 18.0});
    request.tones = numberListOption(args, "--tones", lowestToneHz, highestRate / 2,
                                     {aliasTonesHz.begin(), aliasTonesHz.end()});
    if (isAlias)
        checkTones(request.tones, request.sampleRate);
    return request;
}

// An explicit --format wins, then a .json extension of the output file, then CSV. So "--format csv
// --output a.json" writes CSV into a.json, and standard output gets CSV unless JSON is asked for.
std::string formatted(const MeasurementTable& table, const juce::ArgumentList& args,
                      const juce::File& output)
{
    auto format = lastValueOf(args, "--format").toLowerCase();
    if (format.isEmpty())
        format = output.hasFileExtension("json") ? "json" : "csv";
    if (format != "csv" && format != "json")
        juce::ConsoleApplication::fail("--format expects csv or json, got '" + format + "'");
    return format == "json" ? table.toJson() : table.toCsv();
}

void writeResult(const std::string& text, const juce::File& output)
{
    // An empty File stands for standard output.
    if (output == juce::File())
    {
        std::cout << text;
        return;
    }
    // Missing folders are not created; a mistyped path ends in an error instead.
    if (!output.getParentDirectory().isDirectory())
        juce::ConsoleApplication::fail("output folder does not exist: " +
                                       output.getParentDirectory().getFullPathName());
    // Written next to the target and moved over it only when complete.
    juce::TemporaryFile temporary(output);
    // The move is tried only if the whole text was written. On failure the exception unwinds
    // through the TemporaryFile, whose destructor deletes what is left of the temporary file.
    if (!temporary.getFile().replaceWithData(text.data(), text.size()) ||
        !temporary.overwriteTargetFileWithTemporary())
        juce::ConsoleApplication::fail("cannot write '" + output.getFullPathName() + "'");
}

void runMeasure(const juce::ArgumentList& args)
{
    const auto& kind = findKind(args);
    checkOptions(args, kind);
    // A relative path is resolved against the working directory, while an absolute one is taken as
    // it is.
    const auto outputText = lastValueOf(args, "--output");
    const auto output = outputText.isEmpty()
                            ? juce::File()
                            : juce::File::getCurrentWorkingDirectory().getChildFile(outputText);
    const auto request = readRequest(args, kind);
    const auto table = kind.run(request);
    writeResult(formatted(table, args, output), output);
    // The summary appears only when the data went to a file, so that standard output otherwise
    // carries nothing but the table and can be piped.
    if (output != juce::File())
        std::cout << kind.name << ": " << table.numRows() << " rows -> " << output.getFullPathName()
                  << "\n";
}
} // namespace

void addMeasureCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"measure",
         "measure eq|harmonics|thd|alias|latency [options] [--format csv|json] [--output FILE]",
         "Measures the plug-in's curves as plain data (the datasheet's source)",
         "Renders test signals offline through the plug-in, set up through its parameters, and "
         "writes one row per measured point as CSV (default) or JSON, to standard output or "
         "FILE. The same command always gives the same bytes.\n"
         "  eq         shelf magnitude responses: every corner at +6 and -6 dB, and -6 to +6 dB "
         "at the default corners (--points N, 20 Hz to 20 kHz, default 241; --os, default "
         "off)\n"
         "  harmonics  levels of harmonics 2 to 11 of a 1 kHz sine in dBc, per character, "
         "drive and vintage (--level DBFS, default -6; --drives LIST, default 6,12,18)\n"
         "  thd        THD+N (20 Hz to 20 kHz, relative to the whole output) and output level "
         "of a 1 kHz sine against its level, per character, drive and auto gain (--levels "
         "LIST, default -40 to 6 in 1 dB steps; --drives LIST)\n"
         "  alias      energy in 20 Hz to 20 kHz that is neither the tone nor its harmonics, "
         "per character and oversampling choice (--tones LIST in Hz, default eleven tones from "
         "1 to 19 kHz; --level DBFS, default -3; --drives LIST, "
         "default 18)\n"
         "  latency    reported latency of each oversampling choice and the group delay "
         "measured at 1 kHz (--rate R, default 44100, 48000 and 96000)\n"
         "Common: --rate R (default 48000), --os off|2x|4x|8x (the render oversampling; "
         "default 4x for harmonics and thd), --fft N (analysis block, a power of two, default "
         "32768). Levels are sine peaks in dBFS.",
         runMeasure});
}
} // namespace velq::cli
