// Preset file reader: a refused file changes nothing; an accepted one leaves every
// parameter finite and in range and the workflow parameters untouched, and writing the
// result as a preset and reading that back gives the same values.
#include "FuzzTarget.h"
#include "ProcessorChecks.h"

#include "presets/PresetFile.h"
#include "presets/VelqPresetManager.h"
#include "presets/WorkflowParameters.h"
#include "processor/VelqAudioProcessor.h"

namespace
{
/** Every input is written to a file and read back: in memory where Linux offers it, as a
    disk file system would spend most of the time flushing the rewritten file. */
juce::File scratchFolder()
{
    const juce::File memory("/dev/shm");
    if (memory.isDirectory() && memory.hasWriteAccess())
        return memory.getNonexistentChildFile("velq-fuzz-presets", "");
    return juce::File::createTempFile("velq-fuzz-presets");
}

struct PresetBench
{
    PresetBench()
    {
        folder.createDirectory();
        velq::fuzz::setAwayFromDefaults(processor);
    }
    ~PresetBench() { folder.deleteRecursively(); }

    std::vector<float> workflowValues() const
    {
        std::vector<float> values;
        for (const auto& id : velq::workflowParameterIds())
            values.push_back(processor.apvts.getParameter(id)->getValue());
        return values;
    }

    /** An empty input makes an empty file (replaceWithData would delete it). */
    void writeInput(const void* data, std::size_t size)
    {
        juce::FileOutputStream out(input);
        out.setPosition(0);
        out.truncate();
        if (size > 0) // JUCE would pass a null pointer on to memcpy
            out.write(data, size);
    }

    VelqAudioProcessor processor;
    juce::File folder = scratchFolder();
    VelqPresetManager manager{processor.apvts, folder};
    juce::File input = folder.getChildFile("input.velqpreset");
    juce::File written = folder.getChildFile("written.velqpreset");
};

} // namespace

VELQ_FUZZ_TARGET(preset)
{
    using velq::fuzz::fail;
    auto& b = velq::fuzz::sharedBench<PresetBench>();
    b.writeInput(data, size);
    const auto before = velq::fuzz::normalisedValues(b.processor);
    const auto workflowBefore = b.workflowValues();
    if (!velq::presetfile::read(b.manager, b.input))
    {
        if (velq::fuzz::normalisedValues(b.processor) != before)
            fail("a refused preset changed the plug-in");
        return 0;
    }

    const auto values = velq::fuzz::normalisedValues(b.processor);
    if (!velq::fuzz::allFiniteAndInRange(values))
        fail("an accepted preset left a parameter non-finite or out of range");
    if (b.workflowValues() != workflowBefore)
        fail("a preset changed a workflow parameter");
    if (!velq::presetfile::write(b.processor.apvts, b.written))
        fail("the loaded preset could not be saved");
    velq::fuzz::setAwayFromDefaults(b.processor);
    if (!velq::presetfile::read(b.manager, b.written))
        fail("the plug-in refused a preset it wrote");
    if (velq::fuzz::normalisedValues(b.processor) != values)
        fail("a written preset plays differently from the preset it was written from");

    velq::fuzz::setAwayFromDefaults(b.processor);
    return 0;
}
