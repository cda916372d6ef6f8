/*
 * Renders the plug-in editor to a PNG file from a processor that is first brought into the wanted
 * state. The command checks the arguments and finds the output path, then parses the option
 * values. The processor takes on the state file, the bypass setting and the meter tones in that
 * order, and only then is the editor built on it, so the picture shows their combined effect. Bad
 * input ends the command through ConsoleApplication::fail, which throws and so skips all later
 * steps.
 */
#include "EditorScreenshot.h"

#include "CliSupport.h"
#include "editor/EditorSize.h"
#include "editor/VelqAudioProcessorEditor.h"
#include "processor/VelqAudioProcessor.h"

#include <cmath>
#include <iostream>

namespace velq::cli
{
namespace
{
constexpr float minimumScale = 0.25f, maximumScale = 4.0f;
// At 4 the tone's peak is 4 x 0.1259 x 1.414, about 0.71, so even the largest deflection stays
// below digital full scale.
constexpr float maximumDeflection = 4.0f;

// 0 VU is a sine at -18 dBFS RMS; a steady tone this long lets the needles settle.
constexpr double meterSampleRate = 48000.0;
constexpr int meterBlockSize = 512;
constexpr double meterSettleSeconds = 3.0;
constexpr double meterToneHz = 1000.0;
constexpr float zeroVuRms = 0.12589254f; // 10^(-18/20)

juce::String lastValueOf(const juce::ArgumentList& args, const juce::String& option)
{
    const auto values = valuesOfOption(args, option);
    return values.isEmpty() ? juce::String() : values[values.size() - 1];
}

std::pair<float, float> parseMeter(const juce::String& text)
{
    const auto left = parseNumber(text.upToFirstOccurrenceOf(",", false, false));
    const auto right = parseNumber(text.fromFirstOccurrenceOf(",", false, false));
    // The comma is tested separately from the two numbers, and both sides must parse: "1,0.5"
    // gives 1 for the left needle and 0.5 for the right, while "1" and "1," are refused.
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

void setBypass(VelqAudioProcessor& processor)
{
    // Parameters take normalised values here, so 1.0 is the "on" end of the range. If no parameter
    // has this id, nothing happens.
    if (auto* bypass = processor.apvts.getParameter("bypass"))
        bypass->setValueNotifyingHost(1.0f);
}

/** Plays steady tones whose levels put the needles at the wanted deflections. */
void driveMeters(VelqAudioProcessor& processor, std::pair<float, float> deflection)
{
    processor.prepareToPlay(meterSampleRate, meterBlockSize);
    juce::AudioBuffer<float> block(2, meterBlockSize);
    juce::MidiBuffer midi;
    // A sine's peak is the square root of 2 times its RMS, so a deflection of 1 needs an amplitude
    // of about 0.178.
    const float amplitude[2]{deflection.first * zeroVuRms * juce::MathConstants<float>::sqrt2,
                             deflection.second * zeroVuRms * juce::MathConstants<float>::sqrt2};
    const auto step = juce::MathConstants<double>::twoPi * meterToneHz / meterSampleRate;
    // The running sample count carries the phase across blocks. Restarting the sine in each block
    // would cause clicks, as 512 is not a multiple of the tone's 48-sample period.
    juce::int64 sample = 0;
    const auto total = (juce::int64)(meterSettleSeconds * meterSampleRate);
    // Whole blocks are played until the total is reached: 144000 samples take 282 blocks, slightly
    // more than three seconds.
    while (sample < total)
    {
        for (int i = 0; i < meterBlockSize; ++i)
        {
            const auto s = (float)std::sin(step * (double)(sample + i));
            // Both channels are written afresh for each block, because processBlock leaves its
            // output in the same buffer.
            block.setSample(0, i, amplitude[0] * s);
            block.setSample(1, i, amplitude[1] * s);
        }
        processor.processBlock(block, midi);
        sample += meterBlockSize;
    }
}
} // namespace

EditorScreenshotOptions parseEditorScreenshotOptions(const juce::ArgumentList& args)
{
    EditorScreenshotOptions options;
    // The width already in the options struct serves as the fallback, so the default is kept in
    // one place.
    options.width = integerOption(args, "--width", options.width, velq::editor::size::minWidth,
                                  velq::editor::size::maxWidth);
    if (const auto text = lastValueOf(args, "--scale"); text.isNotEmpty())
    {
        const auto scale = parseNumber(text);
        if (!scale || *scale < minimumScale || *scale > maximumScale)
            juce::ConsoleApplication::fail("--scale expects a number from " +
                                           juce::String(minimumScale) + " to " +
                                           juce::String(maximumScale));
        options.scale = (float)*scale;
    }
    options.bypass = args.containsOption("--bypass");
    options.about = args.containsOption("--about");
    // A relative path is resolved against the working directory and an absolute one is used as it
    // is. Without the option the file stays default-constructed, which renderEditorScreenshot()
    // reads as "no state".
    if (const auto path = lastValueOf(args, "--state"); path.isNotEmpty())
        options.state = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (const auto text = lastValueOf(args, "--meter"); text.isNotEmpty())
        options.meter = parseMeter(text);
    return options;
}

juce::Image renderEditorScreenshot(const EditorScreenshotOptions& options)
{
    VelqAudioProcessor processor;
    if (options.state != juce::File())
        restoreState(processor, options.state);
    // Bypass is set after the state is restored, so the option wins over the value stored in the
    // file.
    if (options.bypass)
        setBypass(processor);
    if (options.meter)
        driveMeters(processor, *options.meter);

    // Declared outside the inner scope so that the picture outlives the editor, which is destroyed
    // at the end of that scope while its processor still exists.
    juce::Image image;
    {
        VelqAudioProcessorEditor editor(processor);
        editor.setSize(options.width, velq::editor::size::heightForWidth(options.width));
        editor.onDisplayFrame(); // bypass dim and needle positions as on the first frame
        if (options.about)
            editor.openAboutPanel();
        // The scale multiplies the pixel size only: an editor 800 wide at scale 2 gives an image
        // 1600 wide, with the layout unchanged.
        image = editor.createComponentSnapshot(editor.getLocalBounds(), true, options.scale);
    }
    return image;
}

void runEditorScreenshot(const juce::ArgumentList& args)
{
    // This pass only rejects unknown options and finds the output path; the values are read later
    // by parseEditorScreenshotOptions(). Index 0 is the command name, so the scan starts at 1.
    juce::StringArray positional;
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        // Skipping the value keeps it from counting as a path: in "--width 900 out.png" only
        // out.png is positional.
        if (text == "--width" || text == "--scale" || text == "--state" || text == "--meter")
            ++i;
        else if (text == "--bypass" || text == "--about")
            continue;
        else if (text.startsWith("--"))
            juce::ConsoleApplication::fail("unknown option '" + text + "'");
        else
            positional.add(text);
    }
    if (positional.size() != 1)
        juce::ConsoleApplication::fail("screenshot expects one OUT.png");

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(positional[0]);
    // Rendering comes before the output is touched, so a bad option or an unreadable state file
    // leaves an existing picture in place.
    const auto image = renderEditorScreenshot(parseEditorScreenshotOptions(args));
    out.getParentDirectory().createDirectory();
    // juce::FileOutputStream opens an existing file at its end, so without the deletion the new
    // PNG would be appended to the old one.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (stream.failedToOpen() || !png.writeImageToStream(image, stream))
        juce::ConsoleApplication::fail("could not write " + out.getFullPathName());
    stream.flush();
    std::cout << "Wrote " << out.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
}
} // namespace velq::cli
