/*
 * Registers the "screenshot" command and runs its two modes. The command enters at run(), which
 * hands the arguments to the gallery when --gallery is present and to the editor otherwise. Either
 * mode works out the output file, renders an image off screen, passes it to writePng and then
 * prints the path and pixel size. Failures go through juce::ConsoleApplication::fail, which
 * throws, so nothing after a failed check is executed and "Wrote" appears only for a completed
 * file.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "screenshot/EditorScreenshot.h"
#include "screenshot/WidgetGallery.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velq::cli
{
namespace screenshot
{

void writePng(const juce::Image& image, const juce::File& file)
{
    // Tested before the disk is touched, so an empty image leaves an earlier PNG at this path in
    // place.
    if (!image.isValid())
        juce::ConsoleApplication::fail("Nothing was drawn.");

    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream opens an existing file at its end, so without this the new PNG
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (stream.failedToOpen() || !png.writeImageToStream(image, stream))
        juce::ConsoleApplication::fail("Could not write " + file.getFullPathName());
    // The stream buffers its writes, so an error such as a full disk may surface only here; the
    // status is therefore read after the flush.
    stream.flush();
    if (stream.getStatus().failed())
        juce::ConsoleApplication::fail("Could not write " + file.getFullPathName() + ": " +
                                       stream.getStatus().getErrorMessage());
}

void runGallery(const juce::ArgumentList& args)
{
    const auto scale = pixelScaleOption(args);
    const auto path = lastValueOf(args, "--gallery");
    if (path.isEmpty())
        juce::ConsoleApplication::fail("--gallery wants the path of the PNG to write.");
    // A relative path starts from the working folder; an absolute one is taken as it stands.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(path);

    const auto image = renderWidgetGallery(scale);
    writePng(image, out);
    std::cout << "Wrote " << out.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
}

// The editor as the user sees it: "screenshot OUT.png [options]".
void runEditor(const juce::ArgumentList& args)
{
    juce::StringArray positional;
    // Starts at 1 because argument 0 is the command name itself.
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        // Skipping the value keeps it from counting as the output path: in "--width 900 out.png"
        // only out.png is positional. A new option that takes a value has to be added here too.
        if (text == "--width" || text == "--scale" || text == "--state" || text == "--meter" ||
            text == "--readout")
            ++i; // value read by the option parser
        else if (text == "--bypass" || text == "--about")
            continue;
        else if (text.startsWith("--"))
            juce::ConsoleApplication::fail("unknown option '" + text + "'");
        else
            positional.add(text);
    }
    if (positional.size() != 1)
        juce::ConsoleApplication::fail("Usage: screenshot OUT.png [--width W] [--scale S] "
                                       "[--bypass] [--about] [--state FILE] [--meter L,R] "
                                       "[--readout ID]");

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(positional[0]);
    const auto image = renderEditorScreenshot(parseEditorScreenshotOptions(args));
    writePng(image, out);
    std::cout << "Wrote " << out.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
}

void run(const juce::ArgumentList& args)
{
    // Has to come first, since runEditor rejects --gallery as an unknown option.
    if (args.containsOption("--gallery"))
        return runGallery(args);
    runEditor(args);
}

} // namespace screenshot

// Modes of "screenshot" are options of their own; the widget gallery is "--gallery".
void addScreenshotCommand(juce::ConsoleApplication& app)
{
    app.addCommand(
        {"screenshot",
         "screenshot OUT.png [--width W] [--scale S] [--bypass] [--about] [--state FILE] "
         "[--meter L,R] [--readout ID] | screenshot --gallery OUT.png [--scale S]",
         "Renders the user interface into a PNG file.",
         "OUT.png: the editor, built off screen, at width W (649 to 1730, default 865); "
         "--bypass dims it as when bypassed, --about opens the About panel, --state FILE "
         "restores a saved host state first, --meter L,R drives the two needles to those "
         "deflections (1 = 0 VU) with steady tones, --readout ID shows the bubble that resting "
         "the mouse on a control shows (ID: a parameter id such as aDrive or eqLink, or a "
         "control name such as presetButton or satTypeButton). "
         "--gallery OUT.png draws every widget look in each of its states (on/off, "
         "highlighted, down, disabled, focused), the switch, the readout bubble, a popup "
         "menu and a tooltip, labelled, into OUT.png. --scale S (0.25 to 4, default 1) "
         "multiplies the pixel size. Needs no display.",
         screenshot::run});
}

} // namespace velq::cli
