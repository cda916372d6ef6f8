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
std::string quotedPath(const juce::File& file)
{
    return "'" + file.getFullPathName().toStdString() + "'";
}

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
            throw FileFailure("cannot replace " + quotedPath(target) + ": " + error.message());
        committed = true;
    }

private:
    juce::File target, file;
    bool committed = false;
};

/** The processor's input for one block: the file's frames (a mono file on both inputs),
    then silence past its end. */
void readBlock(SoundFileReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 position,
               LevelMeter& inputMeter)
{
    const int numFrames = buffer.getNumSamples();
    const auto fromFile =
        (int)juce::jlimit<juce::int64>(0, numFrames, reader.getLengthInFrames() - position);
    if (fromFile > 0)
    {
        reader.read(buffer, fromFile);
        inputMeter.add(buffer, 0, fromFile);
    }
    for (int ch = 0; ch < reader.getNumChannels(); ++ch)
        buffer.clear(ch, fromFile, numFrames - fromFile);
    if (reader.getNumChannels() == 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, numFrames);
}

/** One file from the opened input to the completed output. */
class FileRender
{
public:
    FileRender(const RenderSettings& renderSettings, const RenderPlan& renderPlan)
        : settings(renderSettings), plan(renderPlan), reader(plan.input),
          outputChannels(settings.outputChannels == 0 ? reader.getNumChannels()
                                                      : settings.outputChannels),
          format(chooseOutputFormat(plan.output, reader.getSampleDepth(), settings.bits,
                                    outputChannels, reader.getSampleRate())),
          inputMeter(reader.getNumChannels(), reader.getSampleRate()),
          outputMeter(outputChannels, reader.getSampleRate())
    {
        if (outputChannels < reader.getNumChannels())
            throw FileFailure(quotedPath(plan.input) +
                              " is stereo: --channels 1 would drop one of its sides");
    }

    void run(RenderResult& result, int fileIndex, RenderProgress& progress)
    {
        prepareProcessor();
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        {
            PartialOutput partial(plan.output);
            SoundFileWriter writer(partial.getFile(), plan.output.getFullPathName(), format,
                                   reader.getSampleRate(), outputChannels);
            progress.start(fileIndex, reader.getSampleRate(), framesToProcess());
            processInto(writer, progress);
            // Read before anything slow happens: in real-time mode the reader starts to let
            // the needles fall a few block periods after the last publication.
            result.needles = {processor.getMeterLevel(0), processor.getMeterLevel(1)};
            writer.close();
            partial.commit();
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
    LevelMeter inputMeter, outputMeter;
    VelqAudioProcessor processor;
    std::optional<ChangeSchedule> schedule;
    int latency = 0;

    void prepareProcessor()
    {
        const auto rate = reader.getSampleRate();
        settings.parameters.applyTo(processor);
        processor.setNonRealtime(settings.offline);
        processor.setPlayConfigDetails(2, 2, rate, settings.blockSize);
        schedule.emplace(processor, settings.changes, rate, reader.getLengthInFrames(), plan.input);
        processor.prepareToPlay(rate, settings.blockSize);
        latency = processor.getLatencySamples();
    }

    /** The processor's output that is not written at the start. */
    juce::int64 framesDropped() const { return settings.keepLatency ? 0 : latency; }

    juce::int64 framesToProcess() const { return reader.getLengthInFrames() + framesDropped(); }

    void processInto(SoundFileWriter& writer, RenderProgress& progress)
    {
        juce::AudioBuffer<float> buffer(2, settings.blockSize);
        const auto total = framesToProcess();
        for (juce::int64 position = 0; position < total;)
        {
            const auto n = (int)std::min<juce::int64>(settings.blockSize, total - position);
            buffer.setSize(2, n, false, false, true);
            readBlock(reader, buffer, position, inputMeter);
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
                throw FileFailure(quotedPath(plan.input) + ": interrupted");
        }
    }

    void describe(RenderResult& result) const
    {
        result.format = format.description;
        result.numChannels = outputChannels;
        result.sampleRate = reader.getSampleRate();
        result.lengthInFrames = reader.getLengthInFrames();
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
        result.error = quotedPath(plan.input) + ": " + e.what();
    }
    catch (...)
    {
        result.error = quotedPath(plan.input) + ": unexpected failure";
    }
    progress.finish();
    return result;
}
} // namespace velq::cli
