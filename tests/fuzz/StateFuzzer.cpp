// Host state: a refused state changes nothing; an accepted one leaves every parameter
// finite and in range, and what it saves loads again and saves to the same bytes.
#include "FuzzTarget.h"
#include "ProcessorChecks.h"

#include "processor/ProcessorState.h"
#include "processor/VelqAudioProcessor.h"

#include <limits>

namespace
{
struct StateBench
{
    StateBench()
    {
        velq::fuzz::setAwayFromDefaults(processor);
        processor.apvts.state.setProperty("editorWidth", 900, nullptr);
        baseline = save();
        baselineValues = velq::fuzz::normalisedValues(processor);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    bool load(const void* data, std::size_t size)
    {
        const auto clamped = (int)std::min<std::size_t>(size, std::numeric_limits<int>::max());
        return velq::state::read(processor.apvts, data, clamped);
    }

    VelqAudioProcessor processor;
    juce::MemoryBlock baseline;
    std::vector<float> baselineValues;
};

} // namespace

VELQ_FUZZ_TARGET(state)
{
    using velq::fuzz::fail;
    auto& b = velq::fuzz::sharedBench<StateBench>();
    if (!b.load(data, size))
    {
        if (b.save() != b.baseline || velq::fuzz::normalisedValues(b.processor) != b.baselineValues)
            fail("a refused state changed the plug-in");
        return 0;
    }

    const auto values = velq::fuzz::normalisedValues(b.processor);
    if (!velq::fuzz::allFiniteAndInRange(values))
        fail("an accepted state left a parameter non-finite or out of range");
    const auto saved = b.save();
    if (!b.load(saved.getData(), saved.getSize()))
        fail("the plug-in refused a state it saved");
    if (velq::fuzz::normalisedValues(b.processor) != values)
        fail("a saved state plays differently from the state it was saved from");
    if (b.save() != saved)
        fail("saving a restored state changed its bytes");

    if (!b.load(b.baseline.getData(), b.baseline.getSize()))
        fail("the baseline state was refused");
    return 0;
}
