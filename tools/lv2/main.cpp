// velq-lv2-bundle: completes the LV2 bundle after JUCE's helper has written its
// description. Usage: velq-lv2-bundle <path of VELQ.lv2>
#include "Lv2Description.h"
#include "Lv2FactoryPresets.h"

#include "lv2/Lv2BlockLength.h"
#include "processor/VelqAudioProcessor.h"

#include <iostream>

namespace
{
// Returns the exit code, so main can report and leave in one statement.
int fail(const juce::String& message)
{
    std::cerr << "velq-lv2-bundle: " << message << std::endl;
    return 1;
}

// Writes UTF-8 without a byte order mark. The plain "\n" is needed for the next run, because the
// corrections search for texts with such line ends.
bool write(const juce::File& file, const juce::String& text)
{
    return file.replaceWithText(text, false, false, "\n");
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
        return fail("usage: velq-lv2-bundle <path of VELQ.lv2>");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const auto manifestFile = bundle.getChildFile("manifest.ttl");
    const auto dspFile = bundle.getChildFile("dsp.ttl");
    if (!manifestFile.existsAsFile() || !dspFile.existsAsFile())
        return fail("no manifest.ttl and dsp.ttl in " + bundle.getFullPathName());

    velq::lv2::Lv2Description description(manifestFile.loadFileAsString(),
                                          dspFile.loadFileAsString());
    VelqAudioProcessor processor;
    // The braces evaluate all four calls from left to right before the loop starts, so a later
    // correction runs even after an earlier one failed; the first failure in this order is the one
    // reported.
    for (auto result :
         {description.useRealScalePointValues(processor), description.declareEqualiserClass(),
          description.declareHostBlockLengthsOptional(velq::lv2::maximumPreparedBlockLength),
          description.checkPortLayout()})
        if (result.failed())
            return fail(result.getErrorMessage());
    description.dropEmptyMailbox();

    const auto presets = velq::lv2::Lv2FactoryPresets::fromFactoryTable();
    for (const auto& preset : presets.getPresets())
        if (preset.stateString.isEmpty())
            return fail("factory preset " + preset.label + " has no state");
    description.replacePresetEntries(presets.manifestEntries());

    // Nothing is written before the checks above have passed. The || stops at the first failed
    // write, which can leave the files partly updated; the corrections accept their own results,
    // so another run can start from there.
    if (!write(manifestFile, description.getManifest()) || !write(dspFile, description.getDsp()) ||
        !write(bundle.getChildFile(velq::lv2::Lv2FactoryPresets::presetsFileName),
               presets.presetsTtl()))
        return fail("could not write the description into " + bundle.getFullPathName());
    return 0;
}
