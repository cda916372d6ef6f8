#include "Commands.h"

#include <juce_events/juce_events.h>

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ConsoleApplication app;
    app.addHelpCommand("--help|-h", "velq-cli: headless companion of the VELQ plug-in", true);
    app.addVersionCommand("--version", juce::String("velq-cli ") + VELQ_VERSION_STRING);
    velq::cli::addInfoCommand(app);
    velq::cli::addRenderCommand(app);
    velq::cli::addBenchCommand(app);
    velq::cli::addScreenshotCommand(app);
    velq::cli::addPresetCommand(app);
    velq::cli::addMeasureCommand(app);
    // The command is the first argument. Looked for anywhere, JUCE 7 takes any later
    // argument that starts with '-' and holds a '1' (a value such as "-10") for "-h": it
    // tests short options against the digits of the character code.
    return app.findAndRunCommand(juce::ArgumentList(argc, argv), true);
}
