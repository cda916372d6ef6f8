#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
/** "--help": the list of commands, then what each one does in full. */
void addFullHelpCommand(juce::ConsoleApplication& app)
{
    app.addDefaultCommand({"--help|-h",
                           "--help|-h",
                           "Prints the commands and what each does",
                           {},
                           [&app](const juce::ArgumentList& args)
                           {
                               std::cout << "velq-cli: headless companion of the VELQ plug-in\n";
                               app.printCommandList(args);
                               for (const auto& command : app.getCommands())
                                   if (command.longDescription.isNotEmpty())
                                   {
                                       app.printCommandDetails(args, command);
                                       std::cout << std::endl;
                                   }
                           }});
}
} // namespace

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ConsoleApplication app;
    addFullHelpCommand(app);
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
