/*
 * Lists the available presets or writes a new preset file, depending on the sub-command. Both
 * paths first sort the arguments through one option table, which also refuses unknown options, and
 * then work on a processor created for this run. Saving builds the state in layers, defaults
 * first, then a preset, then single values, before it is written out.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "PresetOption.h"

#include "presets/PresetFile.h"
#include "presets/VelqPresetManager.h"
#include "processor/VelqAudioProcessor.h"

#include <iostream>

namespace velq::cli
{
namespace
{
// Shared by both sub-commands. The count tells positionalArguments how many arguments to skip
// after an option, so that the value of --set is not taken for a file name.
const OptionTable presetOptionTable{{"--set", 1}, {"--preset", 1}, {"--folder", 1}};

/** Arguments after the sub-command that are neither options nor option values. */
juce::StringArray filesAfterSubcommand(const juce::ArgumentList& args)
{
    // Index 0 is the command word and index 1 the sub-command.
    constexpr int firstAfterSubcommand = 2;
    return positionalArguments(args, presetOptionTable, firstAfterSubcommand);
}

juce::File userFolderOption(const juce::ArgumentList& args)
{
    const auto values = valuesOfOption(args, "--folder");
    if (values.isEmpty())
        return VelqPresetManager::defaultUserPresetDirectory();
    // The last --folder wins, and a relative one starts at the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(values[values.size() - 1]);
}

void listPresets(const juce::ArgumentList& args)
{
    if (!filesAfterSubcommand(args).isEmpty())
        juce::ConsoleApplication::fail("preset list takes no file, only --folder DIR");

    // Declared before the manager, which is given its apvts, so the processor is destroyed after
    // it.
    VelqAudioProcessor processor;
    const VelqPresetManager manager(processor.apvts, userFolderOption(args));
    std::cout << "index\tkey\tname\tcategory\n";
    const auto& presets = manager.getPresets();
    // The columns are separated by tabs, and the index starts at 0.
    for (int i = 0; i < presets.size(); ++i)
        std::cout << i << "\t" << manager.getPresetKey(i) << "\t" << presets[i].name << "\t"
                  << presets[i].category << "\n";
}

void savePreset(const juce::ArgumentList& args)
{
    const auto positional = filesAfterSubcommand(args);
    if (positional.size() != 1)
        juce::ConsoleApplication::fail("preset save expects one FILE");
    const auto chosen = juce::File::getCurrentWorkingDirectory().getChildFile(positional[0]);

    VelqAudioProcessor processor;
    // The preset must come first, as loading it later would overwrite the --set values. Those are
    // applied in the order given, so for the same id the last one stays.
    applyPresetOption(processor, args);
    for (const auto& assignment : valuesOfOption(args, "--set"))
        applyAssignment(processor, assignment);

    // Used only for the messages; write receives the chosen path itself. The two must arrive at
    // the same file for the printed path to be true.
    const auto target = presetfile::targetFor(chosen);
    if (!presetfile::write(processor.apvts, chosen))
        juce::ConsoleApplication::fail("could not write the preset to: " +
                                       target.getFullPathName());
    std::cout << "saved: " << target.getFullPathName() << "\n";
}

void runPreset(const juce::ArgumentList& args)
{
    // A missing sub-command becomes an empty text and ends in the same error as an unknown one.
    const auto subcommand = args.size() > 1 ? args[1].text : juce::String();
    if (subcommand == "list")
        listPresets(args);
    else if (subcommand == "save")
        savePreset(args);
    else
        juce::ConsoleApplication::fail("preset expects 'list' or 'save'");
}
} // namespace

void addPresetCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"preset",
         "preset list [--folder DIR] | preset save FILE [--preset NAME_OR_FILE] "
         "[--set id=value]...",
         "Lists the presets or writes a user preset file",
         "list prints index, key, name and category of every preset: the factory presets, "
         "then the user presets below the user preset folder (or DIR). save writes a "
         ".velqpreset file (any other extension is replaced) from the defaults, optionally "
         "a preset, then the given values (as render --set takes them: numbers in their own "
         "units, choice labels, on/off).",
         runPreset});
}
} // namespace velq::cli
