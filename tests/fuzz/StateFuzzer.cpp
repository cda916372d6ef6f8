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
        baselineTree = processor.apvts.copyState();
        baselineValues = velq::fuzz::normalisedValues(processor);
    }

    /** The same tree gives the same saved bytes, so comparing trees is enough here and
        costs far less than writing the state out for every refused input. */
    bool isUnchanged() const
    {
        return processor.apvts.state.isEquivalentTo(baselineTree) &&
               velq::fuzz::normalisedValues(processor) == baselineValues;
    }

    void restoreBaseline() { processor.apvts.replaceState(baselineTree.createCopy()); }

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
    juce::ValueTree baselineTree;
    std::vector<float> baselineValues;
};

} // namespace

VELQ_FUZZ_TARGET(state)
{
    using velq::fuzz::fail;
    auto& b = velq::fuzz::sharedBench<StateBench>();
    if (!b.load(data, size))
    {
        if (!b.isUnchanged())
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

    b.restoreBaseline();
    return 0;
}
