/*
 * Decides from the first argument alone whether the application opens its window or prints a text
 * and exits. Nothing is printed here: the answer carries the text, the exit code and the stream to
 * the caller. So "--version --foo" prints the version, while "--foo --version" is an error with
 * exit code 2.
 */
#include "StandaloneCommandLine.h"

namespace velq::standalone
{
namespace
{
constexpr int usageErrorExitCode = 2; // as getopt-style programs report a bad option
} // namespace

// Ends with its own line break, as the other answers do, because the caller writes the text as it
// is.
juce::String standaloneUsage()
{
    return "Usage: velq [OPTION]\n"
           "Run the VELQ stereo EQ and saturation as an application of its own, between the\n"
           "inputs and outputs of an audio interface.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Audio devices:\n"
           "  VELQ uses JACK when a JACK server (or PipeWire's JACK) is running, and ALSA\n"
           "  otherwise. Options > Audio/MIDI Settings chooses the device type (JACK or\n"
           "  ALSA), the device, the sample rate and the buffer size; from then on VELQ\n"
           "  opens that device, and the default one when it is missing. With JACK, VELQ's\n"
           "  ports start connected to the first system ports; change that with any JACK\n"
           "  patchbay (qjackctl, Carla, or pw-link under PipeWire).\n"
           "\n"
           "Files:\n"
           "  ~/.config/VELQ.settings         audio setup and the last plug-in state\n"
           "  ~/.config/VELQ/Presets          user presets (sub-folders are categories)\n"
           "\n"
           "The same package installs VELQ as VST3 and LV2 plug-ins for audio workstations\n"
           "and the velq-cli tool, which renders audio files through it.\n";
}

CommandLineAnswer answerCommandLine(const juce::StringArray& arguments, const juce::String& version)
{
    // The default answer has openWindow set, so a start without arguments goes on to the window.
    if (arguments.isEmpty())
        return {};
    const auto& first = arguments[0];
    if (first == "--help" || first == "-h")
        return {false, 0, standaloneUsage(), false};
    if (first == "--version")
        return {false, 0, "velq " + version + "\n", false};
    // The last field sends this text to standard error, which keeps standard output empty on a
    // usage error.
    return {false, usageErrorExitCode,
            "velq: unknown argument '" + first + "'\nTry 'velq --help' for more information.\n",
            true};
}
} // namespace velq::standalone
