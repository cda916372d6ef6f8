#include "Commands.h"
#include "render/BatchRunner.h"
#include "render/Interruption.h"
#include "render/RenderOptions.h"
#include "render/RenderReport.h"

#include <csignal>
#include <iostream>

namespace velq::cli
{
namespace
{
/** Exit status of a run stopped by Control-C, as shells report SIGINT. */
constexpr int interruptedExitCode = 130;

void printResult(const RenderOptions& options, const RenderResult& result)
{
    // Where the audio goes to the standard output, the report goes to standard error.
    auto& report = options.writesAudioToStandardOutput() ? std::cerr : std::cout;
    if (options.json)
        report << describeResultAsJson(result) << std::endl;
    else if (result.succeeded())
        report << describeResultAsText(result, options.rateCheck) << std::flush;
    // The single-file form fails with the error as its one line instead.
    if (!result.succeeded() && options.isBatch())
        std::cerr << result.error << std::endl;
}

void runRender(const juce::ArgumentList& args)
{
    const auto options = parseRenderOptions(args);
    const auto plans = options.isBatch()
                           ? planBatchRender(options.inputs, options.outputFolder,
                                             options.outputExtension, options.force)
                           : std::vector<RenderPlan>{planSingleRender(options.input, options.output,
                                                                      options.outputExtension)};
    catchInterruptions();
    // A reader that leaves the pipe early is reported as a write error, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    ProgressLine progress(!options.quiet);
    juce::StringArray errors;
    BatchRunner(options.settings, plans, options.jobs)
        .run(
            [&](const RenderResult& result)
            {
                printResult(options, result);
                if (!result.succeeded())
                    errors.add(result.error);
            },
            progress);

    if (interruptionRequested())
        juce::ConsoleApplication::fail("interrupted", interruptedExitCode);
    if (errors.isEmpty())
        return;
    juce::ConsoleApplication::fail(options.isBatch()
                                       ? juce::String(errors.size()) + " of " +
                                             juce::String((int)plans.size()) + " files failed"
                                       : errors[0]);
}
} // namespace

void addRenderCommand(juce::ConsoleApplication& app)
{
    app.addCommand({"render", renderArgumentSummary(),
                    "Runs the plug-in over audio files (WAV, AIFF, FLAC, Ogg, ...)",
                    renderDescription(), runRender});
}
} // namespace velq::cli
