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
    return app.findAndRunCommand(argc, argv);
}
