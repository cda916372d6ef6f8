#include "render/RenderJob.h"

#include "audiofile/SoundFileReader.h"
#include "audiofile/SoundFileWriter.h"
#include "render/FileFailure.h"
#include "render/Interruption.h"

#include "processor/VelqAudioProcessor.h"

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace velq::cli
{
namespace
{
/** The file being written, beside its target (on the same file system, so that the final
    rename replaces the target in one step); removed unless it is moved into place. */
class PartialOutput
{
public:
    explicit PartialOutput(const juce::File& targetFile)
        : target(targetFile), file(target.getSiblingFile("." + target.getFileName() + ".velq-" +
                                                         juce::String((int)getpid()) + ".part"))
    {
    }
    ~PartialOutput()
    {
        if (!committed)
            file.deleteFile();
    }
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    const juce::File& getFile() const { return file; }

    void commit()
    {
        std::error_code error;
        std::filesystem::rename(file.getFullPathName().toStdString(),
                                target.getFullPathName().toStdString(), error);
        if (error)
            throw FileFailure("cannot replace '" + target.getFullPathName().toStdString() +
                              "': " + error.message());
        committed = true;
    }

private:
    juce::File target, file;
    bool committed = false;
};

/** Reads the input's part of one block (a mono file on both processor inputs) and clears
    the rest, past the input's end; returns the frames that came from the input. */
int readBlock(SoundFileReader& reader, juce::AudioBuffer<float>& buffer, bool inputEnded,
              LevelMeter& inputMeter)
{
    const int numFrames = buffer.getNumSamples();
    const auto fromInput = inputEnded ? 0 : reader.read(buffer, numFrames);
    inputMeter.add(buffer, 0, fromInput);
    for (int ch = 0; ch < reader.getNumChannels(); ++ch)
        buffer.clear(ch, fromInput, numFrames - fromInput);
    if (reader.getNumChannels() == 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, numFrames);
    return fromInput;
}

/** One file from the opened input to the completed output. */
class FileRender
{
public:
    FileRender(const RenderSettings& renderSettings, const RenderPlan& renderPlan)
        : settings(renderSettings), plan(renderPlan), reader(plan.input),
          outputChannels(settings.outputChannels == 0 ? reader.getNumChannels()
                                                      : settings.outputChannels),
          format(chooseOutputFormat(plan.outputFormat, plan.output.quoted(),
                                    reader.getSampleDepth(), settings.bits, outputChannels,
                                    reader.getSampleRate(), writesToPipe())),
          encoding(chooseLossyEncoding(format.sndfileFormat, outputChannels, reader.getSampleRate(),
                                       settings.quality, reader.getQuality())),
          inputEnd(reader.getLengthInFrames()),
          inputMeter(reader.getNumChannels(), reader.getSampleRate()),
          outputMeter(outputChannels, reader.getSampleRate())
    {
        if (outputChannels < reader.getNumChannels())
            throw FileFailure(plan.input.quoted() +
                              " is stereo: --channels 1 would drop one of its sides");
        if (settings.quality.kind != QualityRequest::Kind::matchInput && !encoding)
            throw FileFailure("--quality applies to MP3, Ogg Vorbis and Opus output, not to " +
                              format.description.toStdString() + " (" + plan.output.quoted() + ")");
    }

    void run(RenderResult& result, int fileIndex, RenderProgress& progress)
    {
        prepareProcessor();
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        {
            std::optional<PartialOutput> partial;
            if (!plan.output.isStandardStream())
                partial.emplace(plan.output.getFile());
            SoundFileWriter writer(
                writerTarget(partial ? AudioPath(partial->getFile(), AudioPath::Direction::output)
                                     : plan.output));
            progress.start(fileIndex, reader.getSampleRate(), framesToProcess().value_or(0));
            processInto(writer, progress);
            // Read before anything slow happens: in real-time mode the reader starts to let
            // the needles fall a few block periods after the last publication.
            result.needles = {processor.getMeterLevel(0), processor.getMeterLevel(1)};
            writer.close();
            if (partial)
                partial->commit();
        }
        result.elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
        describe(result);
    }

private:
    const RenderSettings& settings;
    const RenderPlan& plan;
    SoundFileReader reader;
    int outputChannels;
    OutputFormat format;
    std::optional<LossyEncoding> encoding;
    std::optional<juce::int64> inputEnd; // known from the start for files, at the end for streams
    LevelMeter inputMeter, outputMeter;
    VelqAudioProcessor processor;
    std::optional<ChangeSchedule> schedule;
    int latency = 0;

    bool writesToPipe() const
    {
        return plan.output.isStandardStream() && !standardOutputIsRegularFile();
    }

    SoundFileWriter::Target writerTarget(const AudioPath& destination) const
    {
        return {destination, plan.output.quoted(),   format,
                encoding,    reader.getSampleRate(), outputChannels,
                inputEnd};
    }

    void prepareProcessor()
    {
        const auto rate = reader.getSampleRate();
        settings.parameters.applyTo(processor);
        processor.setNonRealtime(settings.offline);
        processor.setPlayConfigDetails(2, 2, rate, settings.blockSize);
        schedule.emplace(processor, settings.changes, rate, plan.input.quoted());
        if (inputEnd)
            schedule->checkWithin(*inputEnd);
        processor.prepareToPlay(rate, settings.blockSize);
        latency = processor.getLatencySamples();
    }

    /** The processor's output that is not written at the start. */
    juce::int64 framesDropped() const { return settings.keepLatency ? 0 : latency; }

    /** All the processor runs over: the input and the latency made up after it; nothing
        until a stream of unstated length has ended. */
    std::optional<juce::int64> framesToProcess() const
    {
        return inputEnd ? std::optional<juce::int64>(*inputEnd + framesDropped()) : std::nullopt;
    }

    /** The frames of the next block: a full block, or what is left once the end is known. */
    int blockAt(juce::int64 position) const
    {
        const auto total = framesToProcess();
        return (int)std::min<juce::int64>(settings.blockSize,
                                          total ? *total - position : settings.blockSize);
    }

    void processInto(SoundFileWriter& writer, RenderProgress& progress)
    {
        juce::AudioBuffer<float> buffer(2, settings.blockSize);
        for (juce::int64 position = 0;;)
        {
            auto n = blockAt(position);
            if (n <= 0)
                break;
            buffer.setSize(2, n, false, false, true);
            const auto fromInput =
                readBlock(reader, buffer, inputEnd && position >= *inputEnd, inputMeter);
            if (!inputEnd && fromInput < n)
                endStreamAt(position + fromInput, progress);
            n = blockAt(position);
            if (n <= 0)
                break;
            buffer.setSize(2, n, true, false, true);
            processWithChanges(processor, buffer, position, *schedule);
            const auto skip = (int)juce::jlimit<juce::int64>(0, n, framesDropped() - position);
            if (skip < n)
            {
                writer.write(buffer, skip, n - skip);
                outputMeter.add(buffer, skip, n - skip);
            }
            position += n;
            progress.framesDone = position;
            if (interruptionRequested())
                throw FileFailure(plan.input.quoted() + ": interrupted");
        }
    }

    /** A stream of unstated length has ended: its length is known from here on. */
    void endStreamAt(juce::int64 length, RenderProgress& progress)
    {
        inputEnd = length;
        schedule->checkWithin(length);
        progress.framesTotal = *framesToProcess();
    }

    void describe(RenderResult& result) const
    {
        result.format = format.description;
        result.encoding = encoding;
        result.numChannels = outputChannels;
        result.sampleRate = reader.getSampleRate();
        result.lengthInFrames = inputEnd.value_or(0);
        result.latencySamples = latency;
        result.latencyKept = settings.keepLatency;
        result.inputLevels = inputMeter.getFigures();
        result.outputLevels = outputMeter.getFigures();
    }
};
} // namespace

RenderResult renderFile(const RenderSettings& settings, const RenderPlan& plan, int fileIndex,
                        RenderProgress& progress)
{
    RenderResult result;
    result.input = plan.input;
    result.output = plan.output;
    if (plan.isRefused())
    {
        result.error = plan.refusal;
        return result;
    }
    try
    {
        FileRender(settings, plan).run(result, fileIndex, progress);
    }
    catch (const FileFailure& failure)
    {
        result.error = failure.what();
    }
    catch (const std::exception& e)
    {
        result.error = plan.input.quoted() + ": " + e.what();
    }
    catch (...)
    {
        result.error = plan.input.quoted() + ": unexpected failure";
    }
    progress.finish();
    return result;
}
} // namespace velq::cli
