/*
 * Resolves the text of a --preset option to a factory preset or a file and loads it into the
 * processor. Factory presets are tried first; only when none matches is the text read as a path.
 */
#include "PresetOption.h"

#include "CliSupport.h"

#include "presets/PresetFile.h"
#include "presets/VelqPresetManager.h"
#include "processor/VelqAudioProcessor.h"

namespace velq::cli
{
namespace
{
// Keys must match exactly, names in any case. The first match wins, and -1 means none.
int findFactoryPreset(const VelqPresetManager& manager, const juce::String& nameOrKey)
{
    for (int i = 0; i < manager.getFactoryCount(); ++i)
        if (manager.getPresetKey(i) == nameOrKey ||
            manager.getPresets()[i].name.equalsIgnoreCase(nameOrKey))
            return i;
    return -1;
}

juce::File presetFileFor(const juce::String& argument)
{
    // A leading user prefix is cut off, so "user:Bass" and "Bass" name the same path below the
    // working directory.
    const auto path =
        argument.startsWith(VelqPresetManager::userKeyPrefix)
            ? argument.fromFirstOccurrenceOf(VelqPresetManager::userKeyPrefix, false, false)
            : argument;
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace

void applyPreset(VelqAudioProcessor& processor, const juce::String& nameOrFile)
{
    // No user folder: a name only ever means a factory preset, files are given by path.
    VelqPresetManager manager(processor.apvts, juce::File());
    // A file named exactly like a factory preset is hidden by it, but "./Name" still reaches the
    // file.
    if (const auto index = findFactoryPreset(manager, nameOrFile); index >= 0)
    {
        manager.applyPreset(index);
        return;
    }

    const auto file = presetFileFor(nameOrFile);
    if (!file.existsAsFile())
        juce::ConsoleApplication::fail("unknown preset '" + nameOrFile +
                                       "': no factory preset of that name or key, and no such "
                                       "file (see 'preset list')");
    if (!presetfile::read(manager, file))
        juce::ConsoleApplication::fail("cannot load preset '" + file.getFullPathName() +
                                       "': damaged, not a VELQ preset or from a newer version");
}

void applyPresetOption(VelqAudioProcessor& processor, const juce::ArgumentList& args)
{
    const auto values = valuesOfOption(args, "--preset");
    // Without --preset the processor keeps its current state.
    if (!values.isEmpty())
        applyPreset(processor, values[values.size() - 1]);
}
} // namespace velq::cli
