// velq-vst3-presets: writes the factory presets as VST3 preset files, one per preset, made
// from the factory table (the same states as the LV2 presets) for the built VST3 module.
// Usage: velq-vst3-presets <the module .so inside VELQ.vst3> <presets folder>
// writes <presets folder>/<vendor>/<plug-in name>/<preset name>.vstpreset, with vendor and
// plug-in name as the module reports them: the layout hosts search in ~/.vst3/presets and
// /usr/share/vst3/presets.
#include "Vst3Module.h"
#include "Vst3PresetFile.h"

#include "presets/FactoryPresetState.h"
#include "presets/VelqPresetManager.h"
#include "processor/VelqAudioProcessor.h"

#include <iostream>

namespace
{
int fail(const juce::String& message)
{
    std::cerr << "velq-vst3-presets: " << message << std::endl;
    return 1;
}

/** A name as a file or folder name on every system (hosts legalise names the same way). */
juce::String legalised(const juce::String& name)
{
    return juce::File::createLegalFileName(name).trim();
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return fail("usage: velq-vst3-presets <module .so> <presets folder>");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    velq::vst3::Vst3ModuleInfo module;
    if (auto result = velq::vst3::readModuleInfo(cwd.getChildFile(argv[1]), module);
        result.failed())
        return fail(result.getErrorMessage());

    const auto folder = cwd.getChildFile(argv[2])
                            .getChildFile(legalised(module.vendor))
                            .getChildFile(legalised(module.name));
    if (!folder.deleteRecursively() || !folder.createDirectory())
        return fail("cannot make " + folder.getFullPathName());

    VelqAudioProcessor processor;
    VelqPresetManager manager(processor.apvts, juce::File());
    for (int i = 0; i < manager.getFactoryCount(); ++i)
    {
        const auto& preset = manager.getPresets().getReference(i);
        const auto state = velq::factorypresetstate::stateFor(i);
        const auto file =
            folder.getChildFile(legalised(preset.name) + velq::vst3::presetFileExtension);
        if (state.isEmpty())
            return fail("factory preset " + preset.name + " has no state");
        const auto bytes = velq::vst3::presetFile(module.classId, state);
        if (!file.replaceWithData(bytes.getData(), bytes.getSize()))
            return fail("cannot write " + file.getFullPathName());
    }
    return 0;
}
