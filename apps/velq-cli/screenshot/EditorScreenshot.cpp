#include "screenshot/EditorScreenshot.h"

#include "CliSupport.h"
#include "diagnostics/RealtimeContext.h"
#include "editor/EditorSize.h"
#include "editor/VelqAudioProcessorEditor.h"
#include "processor/VelqAudioProcessor.h"

#include <array>
#include <cmath>

namespace velq::cli
{
namespace
{
constexpr float maximumDeflection = 4.0f;

// 0 VU is a sine at -18 dBFS RMS; a steady tone this long lets the needles settle.
constexpr double meterSampleRate = 48000.0;
constexpr int meterBlockSize = 512;
constexpr double meterSettleSeconds = 1.5;
constexpr int meterCalibrationRounds = 3;
constexpr float maxToneAmplitude = 4.0f;
constexpr double meterToneHz = 1000.0;
constexpr float zeroVuRms = 0.12589254f; // 10^(-18/20)

std::pair<float, float> parseMeter(const juce::String& text)
{
    const auto left = parseNumber(text.upToFirstOccurrenceOf(",", false, false));
    const auto right = parseNumber(text.fromFirstOccurrenceOf(",", false, false));
    if (!text.contains(",") || !left || !right || *left < 0 || *right < 0 ||
        *left > maximumDeflection || *right > maximumDeflection)
        juce::ConsoleApplication::fail("--meter expects L,R deflections from 0 to " +
                                       juce::String(maximumDeflection) + " (1 = 0 VU)");
    return {(float)*left, (float)*right};
}

void restoreState(VelqAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data))
        juce::ConsoleApplication::fail("cannot read state file " + file.getFullPathName());
    processor.setStateInformation(data.getData(), (int)data.getSize());
}

void showReadout(VelqAudioProcessorEditor& editor, const juce::String& idOrName)
{
    auto* control = editor.findControl(idOrName);
    if (control == nullptr)
        juce::ConsoleApplication::fail("--readout: no control is bound to or named '" + idOrName +
                                       "'");
    editor.showHoverReadoutFor(*control);
    if (!editor.getReadoutBubble().isVisible())
        juce::ConsoleApplication::fail("--readout: '" + idOrName + "' shows no readout");
}

void setBypass(VelqAudioProcessor& processor)
{
    if (auto* bypass = processor.apvts.getParameter("bypass"))
        bypass->setValueNotifyingHost(1.0f);
}

/** Plays steady tones for a while; returns the needle deflections they settle at. */
std::array<float, 2> playTones(VelqAudioProcessor& processor, const std::array<float, 2>& amplitude)
{
    juce::AudioBuffer<float> block(2, meterBlockSize);
    juce::MidiBuffer midi;
    const auto step = juce::MathConstants<double>::twoPi * meterToneHz / meterSampleRate;
    const auto total = (juce::int64)(meterSettleSeconds * meterSampleRate);
    for (juce::int64 sample = 0; sample < total; sample += meterBlockSize)
    {
        for (int i = 0; i < meterBlockSize; ++i)
        {
            const auto s = (float)std::sin(step * (double)(sample + i));
            block.setSample(0, i, amplitude[0] * s);
            block.setSample(1, i, amplitude[1] * s);
        }
        const ScopedRealtimeContext audioCallback;
        processor.processBlock(block, midi);
    }
    return {processor.getMeterLevel(0), processor.getMeterLevel(1)};
}

/** Finds tone levels that put the needles at the wanted deflections: the EQ, saturation
    and meter ballistics between input and needle are the processor's own, so the tones are
    corrected by what the needles show until they match. */
void driveMeters(VelqAudioProcessor& processor, std::pair<float, float> deflection)
{
    // Offline, the needles hold where the last block left them instead of falling back
    // with the wall clock, so a slow or loaded machine still captures the asked deflection.
    processor.setNonRealtime(true);
    processor.prepareToPlay(meterSampleRate, meterBlockSize);
    const std::array<float, 2> wanted{deflection.first, deflection.second};
    std::array<float, 2> amplitude{};
    for (size_t ch = 0; ch < 2; ++ch)
        amplitude[ch] = wanted[ch] * zeroVuRms * juce::MathConstants<float>::sqrt2;

    for (int round = 0; round < meterCalibrationRounds; ++round)
    {
        const auto shown = playTones(processor, amplitude);
        for (size_t ch = 0; ch < 2; ++ch)
            if (shown[ch] > 1.0e-6f && std::isfinite(shown[ch]))
                amplitude[ch] =
                    juce::jmin(amplitude[ch] * wanted[ch] / shown[ch], maxToneAmplitude);
    }
    playTones(processor, amplitude);
    processor.setNonRealtime(false);
}
} // namespace

EditorScreenshotOptions parseEditorScreenshotOptions(const juce::ArgumentList& args)
{
    EditorScreenshotOptions options;
    options.width = integerOption(args, "--width", options.width, velq::editor::size::minWidth,
                                  velq::editor::size::maxWidth);
    options.scale = pixelScaleOption(args);
    options.bypass = args.containsOption("--bypass");
    options.about = args.containsOption("--about");
    if (const auto path = lastValueOf(args, "--state"); path.isNotEmpty())
        options.state = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (const auto text = lastValueOf(args, "--meter"); text.isNotEmpty())
        options.meter = parseMeter(text);
    if (args.containsOption("--readout"))
    {
        options.readout = lastValueOf(args, "--readout");
        if (options.readout.isEmpty())
            juce::ConsoleApplication::fail("--readout wants a parameter id or a control name");
    }
    return options;
}

juce::Image renderEditorScreenshot(const EditorScreenshotOptions& options)
{
    VelqAudioProcessor processor;
    if (options.state != juce::File())
        restoreState(processor, options.state);
    if (options.bypass)
        setBypass(processor);

    juce::Image image;
    {
        VelqAudioProcessorEditor editor(processor);
        editor.setSize(options.width, velq::editor::size::heightForWidth(options.width));
        if (options.readout.isNotEmpty())
            showReadout(editor, options.readout);
        if (options.about)
            editor.openAboutPanel();
        // The needles fall back as soon as audio stops, so the tones run up to the frame.
        if (options.meter)
            driveMeters(processor, *options.meter);
        editor.onDisplayFrame(); // bypass dim and needle positions as on a first frame
        image = editor.createComponentSnapshot(editor.getLocalBounds(), true, options.scale);
    }
    return image;
}

} // namespace velq::cli
