/*
 * Turns a factory preset into a saved state by applying it to a temporary processor and
 * serialising the resulting preset document.
 */
#include "FactoryPresetState.h"

#include "presets/PresetFile.h"
#include "presets/VelqPresetManager.h"
#include "processor/ProcessorState.h"
#include "processor/VelqAudioProcessor.h"

namespace velq::factorypresetstate
{
juce::MemoryBlock stateFor(int index)
{
    VelqAudioProcessor processor;
    // The empty folder keeps user presets out of the list, so the result does not depend on the
    // machine's files.
    VelqPresetManager manager(processor.apvts, juce::File());
    if (index < 0 || index >= manager.getFactoryCount() || !manager.applyPreset(index))
        return {};
    auto document = velq::presetfile::createXml(processor.apvts);
    if (document == nullptr)
        return {};
    // Must follow createXml, which strips this property from the document.
    document->setAttribute(velq::presetdocument::selectedPresetKeyProperty,
                           manager.getPresetKey(index));
    jassert(velq::state::isPresetDocument(*document));
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*document, state);
    return state;
}
} // namespace velq::factorypresetstate
