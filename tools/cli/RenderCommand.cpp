/*
 * Runs a stereo WAV file through the processor and writes the result as a WAV of the same rate and
 * depth. The preset, the single values and the timed changes are read in that order before the
 * processor is prepared. Audio then flows block by block from the reader through the processor,
 * split where a timed change falls, into the level sums and the writer. The writer fills a
 * temporary file that replaces the target only once it is closed, so a failure on the way leaves
 * an existing output untouched. Failures go through ConsoleApplication::fail, which throws.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "PresetOption.h"

#include "processor/VelqAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

namespace velq::cli
{
namespace
{
constexpr int defaultBlockSize = 512;
constexpr int maxBlockSize = 65536;

/** "--at SECONDS id=value": a parameter change at a time in the file. */
struct TimedChange
{
    double seconds = 0.0;
    juce::String assignment;
};

struct RenderOptions
{
    juce::File input, output;
    juce::StringArray assignments;
    std::vector<TimedChange> changes;
    bool offline = false;
    bool rateCheck = false;
    int blockSize = defaultBlockSize;
};

// Collects peak and power over the whole render without keeping the audio. Both channels feed the
// same sums, so the RMS is a joint value and not one per side.
struct OutputLevels
{
    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 samples = 0;

    void add(const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const double x = buffer.getSample(ch, i);
                peak = std::max(peak, std::abs(x));
                sumOfSquares += x * x;
            }
        // Counts single channel values to match sumOfSquares: a stereo block of 512 frames adds
        // 1024.
        samples += (juce::int64)numSamples * buffer.getNumChannels();
    }
    static juce::String decibels(double gain)
    {
        // Zero has no logarithm, so silence gets its own text. A gain of 0.5 prints as "-6.02
        // dBFS".
        return gain > 0.0 ? juce::String(20.0 * std::log10(gain), 2) + " dBFS" : "-inf dBFS";
    }
    // The guard covers an input without samples, where the division would be 0 by 0.
    double rms() const { return samples > 0 ? std::sqrt(sumOfSquares / (double)samples) : 0.0; }
};

// Tells whether both paths lead to the same file, even when they are spelled differently or go
// through a link. An output that does not exist yet cannot be the input, so the file system is
// asked only when b exists.
bool isSameFile(const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    // With an error code passed in, equivalent() returns false on failure and does not throw. A
    // missing input therefore gets past this check and is reported by openStereoWav().
    std::error_code error;
    return b.exists() && std::filesystem::equivalent(a.getFullPathName().toStdString(),
                                                     b.getFullPathName().toStdString(), error);
}

// Reads the two arguments after "--at" and moves the caller's index along with them. The
// assignment text is only stored here, since checking it takes a processor; ChangeSchedule does
// that later.
TimedChange parseTimedChange(const juce::ArgumentList& args, int& index)
{
    // Both arguments must exist before they are read: with "--at" at index 3 of 5 arguments only
    // one follows, and 3 + 2 >= 5 fails.
    if (index + 2 >= args.size())
        juce::ConsoleApplication::fail("--at expects SECONDS id=value");
    const auto seconds = parseNumber(args[index + 1].text);
    if (!seconds || *seconds < 0.0)
        juce::ConsoleApplication::fail("--at expects a time in seconds from 0 on, got '" +
                                       args[index + 1].text + "'");
    // The index now stands on the assignment, so the ++i of the caller's loop goes on to the
    // argument after it.
    index += 2;
    return {*seconds, args[index].text};
}

RenderOptions parseOptions(const juce::ArgumentList& args)
{
    RenderOptions options;
    juce::StringArray positional;
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        // The values are skipped so that they don't count as file names. "--set" and "--block" are
        // read at the end of this function, "--preset" later by applyPresetOption().
        if (text == "--set" || text == "--block" || text == "--preset")
            ++i; // value read below
        else if (text == "--at")
            options.changes.push_back(parseTimedChange(args, i));
        else if (text == "--offline")
            options.offline = true;
        else if (text == "--rate-check")
            options.rateCheck = true;
        else if (text.startsWith("--"))
            juce::ConsoleApplication::fail("unknown option '" + text + "'");
        else
            positional.add(text);
    }
    if (positional.size() != 2)
        juce::ConsoleApplication::fail("render expects IN.wav OUT.wav");

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile(positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile(positional[1]);
    options.assignments = valuesOfOption(args, "--set");
    options.blockSize = integerOption(args, "--block", defaultBlockSize, 1, maxBlockSize);
    return options;
}

// Opens the input and refuses whatever the render loop can't handle, so later code may rely on two
// channels, a positive sample rate and a length that is not negative. A length of zero is
// accepted.
std::unique_ptr<juce::AudioFormatReader> openStereoWav(const juce::File& file)
{
    if (!file.existsAsFile())
        juce::ConsoleApplication::fail("cannot read '" + file.getFullPathName() +
                                       "': no such file");
    auto stream = file.createInputStream();
    if (stream == nullptr)
        juce::ConsoleApplication::fail("cannot read '" + file.getFullPathName() + "'");

    juce::WavAudioFormat wav;
    // The reader takes over the raw stream, and the true flag has JUCE delete the stream if no
    // reader can be made, so releasing it here leaks nothing on either path.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        juce::ConsoleApplication::fail("'" + file.getFullPathName() + "' is not a WAV file");
    if (reader->numChannels != 2)
        juce::ConsoleApplication::fail("'" + file.getFullPathName() + "' is not stereo (" +
                                       juce::String(reader->numChannels) + " channels)");
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        juce::ConsoleApplication::fail("'" + file.getFullPathName() + "' has no usable format");
    return reader;
}

/** Reads integer samples with the exact inverse of the writer's scaling (JUCE's float
    read scales by 1/0x7fffffff), so that untouched audio is written back bit for bit. */
class ExactSampleReader
{
public:
    // The source is held by reference and must outlive this object. maxBlock sizes the integer
    // buffers and is the upper limit for numSamples in each read() call.
    ExactSampleReader(juce::AudioFormatReader& source, int maxBlock)
        : reader(source), integers(2, std::vector<int>((size_t)maxBlock))
    {
    }

    bool read(juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position)
    {
        // Floating-point files need no scaling and are read straight into the buffer.
        if (reader.usesFloatingPointData)
            return reader.read(&buffer, 0, numSamples, position, true, true);

        int* destinations[] = {integers[0].data(), integers[1].data(), nullptr};
        if (!reader.read(destinations, 2, position, numSamples, false))
            return false;
        // A 16-bit sample of 16384 arrives as 16384 x 65536 = 1073741824 and becomes exactly 0.5.
        // Dividing by a power of two loses nothing, and a float holds samples of up to 24 bits
        // exactly.
        constexpr double fullScale = 2147483648.0; // samples arrive left-justified in 32 bits
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample(ch, i,
                                 (float)((double)integers[(size_t)ch][(size_t)i] / fullScale));
        return true;
    }

private:
    juce::AudioFormatReader& reader;
    std::vector<std::vector<int>> integers;
};

// Returns null if the file can't be opened or the format is refused; the caller turns both into
// one error message.
std::unique_ptr<juce::AudioFormatWriter> createWriter(const juce::File& file,
                                                      const juce::AudioFormatReader& reader)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    // Same depth as the input, so a bypassed render reproduces the input exactly.
    const int bits = reader.usesFloatingPointData ? 32 : (int)reader.bitsPerSample;
    // The writer owns the stream only if it was created. Until then the unique_ptr keeps it, so a
    // refused format still closes the file on return.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), reader.sampleRate, 2, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

/** The timed changes as sample positions, in time order (equal times in command order). */
class ChangeSchedule
{
public:
    // Parses all assignments up front, so an unknown id or a bad value ends the command before any
    // output is written.
    ChangeSchedule(juce::AudioProcessor& processor, const std::vector<TimedChange>& changes,
                   const juce::AudioFormatReader& reader)
    {
        for (const auto& change : changes)
        {
            // Times are rounded to the nearest sample: 1.00001 s at 48 kHz is 48000.48 and lands
            // on sample 48000.
            const auto sample = (juce::int64)std::llround(change.seconds * reader.sampleRate);
            // The last usable position is the length minus one, so a time exactly at the end is
            // refused as well.
            if (sample >= reader.lengthInSamples)
                juce::ConsoleApplication::fail("--at " + juce::String(change.seconds) +
                                               " lies beyond the end of the input");
            entries.push_back({sample, parseAssignment(processor, change.assignment)});
        }
        // The stable sort matters when one parameter is set twice at the same sample: the
        // assignment given last on the command line is applied last and wins.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.sample < b.sample; });
    }

    /** Applies every change due at the sample position and returns the position of the
        next one (or the end). */
    juce::int64 applyDue(juce::int64 position)
    {
        // next only moves forward, so each change is applied once and callers must ask for
        // positions in rising order.
        for (; next < entries.size() && entries[next].sample <= position; ++next)
            entries[next].assignment.apply();
        // The largest value stands for "no more changes" and lets the caller's std::min pick the
        // end of the block.
        return next < entries.size() ? entries[next].sample
                                     : std::numeric_limits<juce::int64>::max();
    }

private:
    struct Entry
    {
        juce::int64 sample;
        Assignment assignment;
    };
    // Sorted by sample once the constructor is done; entries before next have already been
    // applied.
    std::vector<Entry> entries;
    std::size_t next = 0;
};

/** Processes one host block, split where timed changes fall so that each takes effect at
    its exact sample. */
void processWithChanges(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                        juce::int64 position, ChangeSchedule& schedule)
{
    juce::MidiBuffer midi;
    for (int done = 0; done < buffer.getNumSamples();)
    {
        // Changes due now are applied before the part that starts here is processed. For a block
        // at 1024 with a change at sample 1100, the first part covers offsets 0 to 75; the second
        // call applies the change and the next part starts at offset 76. The returned position is
        // always later than the current one, so each pass moves forward.
        const auto nextChange = schedule.applyDue(position + done);
        const auto end = (int)std::min<juce::int64>(buffer.getNumSamples(), nextChange - position);
        // This buffer only refers to the block's memory from offset done on, so the processor
        // works in place and nothing has to be copied back.
        juce::AudioBuffer<float> part(buffer.getArrayOfWritePointers(), 2, done, end - done);
        processor.processBlock(part, midi);
        done = end;
    }
}

void runRender(const juce::ArgumentList& args)
{
    const auto options = parseOptions(args);
    // Must come before any writing, because the finished render replaces the output path and would
    // destroy the input if both were the same file.
    if (isSameFile(options.input, options.output))
        juce::ConsoleApplication::fail("refusing to overwrite the input file");

    auto reader = openStereoWav(options.input);
    if (!options.output.getParentDirectory().isDirectory())
        juce::ConsoleApplication::fail("output folder does not exist: " +
                                       options.output.getParentDirectory().getFullPathName());

    VelqAudioProcessor processor;
    // The mode, the layout and all starting values are set before prepareToPlay, so the processor
    // is prepared with the settings it will run with.
    processor.setNonRealtime(options.offline);
    processor.setPlayConfigDetails(2, 2, reader->sampleRate, options.blockSize);
    applyPresetOption(processor, args); // before --set, so single values can override it
    for (const auto& assignment : options.assignments)
        applyAssignment(processor, assignment);
    // This only checks and sorts the timed changes. They are applied during the render, so a
    // change at 0 s takes effect just before the first sample and overrides "--preset" and
    // "--set".
    ChangeSchedule schedule(processor, options.changes, *reader);
    processor.prepareToPlay(reader->sampleRate, options.blockSize);

    // Written next to the target and moved over it only when complete.
    juce::TemporaryFile temporary(options.output);
    OutputLevels levels;
    std::array<float, 2> needles{};
    // The measured time covers reading and writing the files as well as processing.
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    {
        // The writer lives only inside this scope. Its destruction closes the temporary file,
        // which has to happen before that file is moved over the target.
        auto writer = createWriter(temporary.getFile(), *reader);
        if (writer == nullptr)
            juce::ConsoleApplication::fail("cannot write '" + options.output.getFullPathName() +
                                           "'");

        juce::AudioBuffer<float> buffer(2, options.blockSize);
        ExactSampleReader sampleReader(*reader, options.blockSize);
        for (juce::int64 position = 0; position < reader->lengthInSamples;)
        {
            // The last block may be shorter: 1000 samples with a block size of 512 are read as 512
            // and 488.
            const auto n =
                (int)std::min<juce::int64>(options.blockSize, reader->lengthInSamples - position);
            // The final true reuses the memory already allocated, so the shorter last block costs
            // no new allocation. The old content need not be kept, as the read overwrites it.
            buffer.setSize(2, n, false, false, true);
            if (!sampleReader.read(buffer, n, position))
                juce::ConsoleApplication::fail("read error in '" + options.input.getFullPathName() +
                                               "'");
            processWithChanges(processor, buffer, position, schedule);
            // The block has been processed in place by now, so these are output levels, taken
            // before conversion to the file's bit depth.
            levels.add(buffer, n);
            if (!writer->writeFromAudioSampleBuffer(buffer, 0, n))
                juce::ConsoleApplication::fail("write error on '" +
                                               options.output.getFullPathName() + "'");
            position += n;
        }
        // Read before anything slow happens: in real-time mode the reader starts to let the
        // needles fall a few block periods after the last publication.
        needles = {processor.getMeterLevel(0), processor.getMeterLevel(1)};
        if (!writer->flush())
            juce::ConsoleApplication::fail("write error on '" + options.output.getFullPathName() +
                                           "'");
    }
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;

    // Reached only if each block was written and the flush succeeded. If an earlier step fails,
    // the TemporaryFile object removes its file when it is destroyed.
    if (!temporary.overwriteTargetFileWithTemporary())
        juce::ConsoleApplication::fail("cannot replace '" + options.output.getFullPathName() + "'");

    // The latency is reported but not removed: the loop writes as many samples as it reads and
    // shifts nothing, so the output keeps the length of the input.
    std::cout << "latency: " << processor.getLatencySamples() << " samples\n"
              << "output peak: " << OutputLevels::decibels(levels.peak) << "\n"
              << "output rms: " << OutputLevels::decibels(levels.rms()) << "\n"
              << "needles at end: L/M " << juce::String(needles[0], 4) << ", R/S "
              << juce::String(needles[1], 4) << " (1.0 = 0 VU)\n";
    if (options.rateCheck)
    {
        // Ten seconds of audio rendered in 0.5 s print as "20.0x real time". The tiny lower bound
        // on the elapsed time prevents a division by zero.
        const auto audioSeconds = (double)reader->lengthInSamples / reader->sampleRate;
        std::cout << "speed: " << juce::String(audioSeconds / juce::jmax(elapsedSeconds, 1e-9), 1)
                  << "x real time (" << juce::String(elapsedSeconds, 3) << " s for "
                  << juce::String(audioSeconds, 3) << " s of audio)\n";
    }
}
} // namespace

void addRenderCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"render",
         "render IN.wav OUT.wav [--set id=value]... [--at SECONDS id=value]... "
         "[--preset NAME_OR_FILE] [--offline] [--block N] [--rate-check]",
         "Runs the plug-in over a stereo WAV file",
         "Processes IN.wav with the given parameter values (in their own units: dB, "
         "percent, choice index, 0/1) and writes OUT.wav at the same rate and depth. "
         "--preset NAME_OR_FILE first loads a factory preset (name or key) or a preset file. "
         "--at SECONDS id=value changes a parameter at that time in the file, to the sample "
         "(repeatable; automation as a host plays it). "
         "--offline renders with the render oversampling choice, --block sets the host "
         "block size (default 512), --rate-check reports the speed against real time.",
         runRender});
}
} // namespace velq::cli
