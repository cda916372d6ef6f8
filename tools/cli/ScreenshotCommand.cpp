/*
 * Command line front end that draws the widget gallery into a PNG. runScreenshot picks the mode,
 * and runGallery reads both options before any drawing starts, so a bad command line leaves the
 * disk untouched. Errors go through ConsoleApplication::fail, which throws: code after such a call
 * runs only when the check passed.
 */
#include "ScreenshotCommand.h"

#include "WidgetGallery.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velq::cli
{
namespace
{

constexpr float minimumScale = 0.25f;
constexpr float maximumScale = 4.0f;

// The value of "--name VALUE" or "--name=VALUE"; empty when missing.
juce::String optionValue(const juce::ArgumentList& args, const juce::String& option)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        if (text.startsWith(option + "="))
            return text.fromFirstOccurrenceOf("=", false, false);
        // A following long option is not taken as the value: in "--gallery --scale 2" the gallery
        // path comes back empty, which runGallery reports.
        if (text == option)
            return i + 1 < args.size() && !args[i + 1].isLongOption() ? args[i + 1].text
                                                                      : juce::String();
    }
    return {};
}

float parseScale(const juce::ArgumentList& args)
{
    if (!args.containsOption("--scale"))
        return 1.0f;

    const auto text = optionValue(args, "--scale").trim();
    const auto scale = text.getFloatValue();
    // getFloatValue reads a leading number and ignores the rest, so "2x" would pass as 2; the
    // character check turns that away, along with signs and exponents. Both limits are allowed
    // values.
    if (text.isEmpty() || !text.containsOnly("0123456789.") || scale < minimumScale ||
        scale > maximumScale)
        juce::ConsoleApplication::fail("--scale wants a number from " + juce::String(minimumScale) +
                                       " to " + juce::String(maximumScale) + ", got \"" + text +
                                       "\"");
    return scale;
}

void writePng(const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        juce::ConsoleApplication::fail("Nothing was drawn.");

    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that exists, so without this the new picture would land
    // behind the old one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (stream.failedToOpen() || !png.writeImageToStream(image, stream))
        juce::ConsoleApplication::fail("Could not write " + file.getFullPathName());
    // The stream buffers its output, so a full disk may show only once the rest is flushed; the
    // status is read after that.
    stream.flush();
    if (stream.getStatus().failed())
        juce::ConsoleApplication::fail("Could not write " + file.getFullPathName() + ": " +
                                       stream.getStatus().getErrorMessage());
}

void runGallery(const juce::ArgumentList& args)
{
    const auto scale = parseScale(args);
    const auto path = optionValue(args, "--gallery");
    if (path.isEmpty())
        juce::ConsoleApplication::fail("--gallery wants the path of the PNG to write.");
    // An absolute path is taken as it stands; a relative one counts from the working directory.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile(path);

    juce::ScopedJuceInitialiser_GUI gui;
    const auto image = renderWidgetGallery(scale);
    writePng(image, out);
    std::cout << "Wrote " << out.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
}

void runScreenshot(const juce::ArgumentList& args)
{
    if (args.containsOption("--gallery"))
        return runGallery(args);

    juce::ConsoleApplication::fail("Usage: screenshot --gallery OUT.png [--scale S]");
}

} // namespace

juce::ConsoleApplication::Command makeScreenshotCommand()
{
    return {"screenshot", "screenshot --gallery OUT.png [--scale S]",
            "Renders the user interface into a PNG file.",
            "--gallery OUT.png draws every widget look in each of its states (on/off, "
            "highlighted, down, disabled, focused), the switch, the readout bubble, a popup "
            "menu and a tooltip, labelled, into OUT.png. --scale S (0.25 to 4, default 1) "
            "multiplies the pixel size. Needs no display.",
            runScreenshot};
}

} // namespace velq::cli
