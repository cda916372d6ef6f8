#include "Commands.h"
#include "render/BatchRunner.h"
#include "render/Interruption.h"
#include "render/RenderOptions.h"
#include "render/RenderReport.h"

#include <iostream>

namespace velq::cli
{
namespace
{
/** Exit status of a run stopped by Control-C, as shells report SIGINT. */
constexpr int interruptedExitCode = 130;

void printResult(const RenderOptions& options, const RenderResult& result)
{
    if (options.json)
        std::cout << describeResultAsJson(result) << std::endl;
    else if (result.succeeded())
        std::cout << describeResultAsText(result, options.rateCheck) << std::flush;
    // The single-file form fails with the error as its one line instead.
    if (!result.succeeded() && options.isBatch())
        std::cerr << result.error << std::endl;
}

void runRender(const juce::ArgumentList& args)
{
    const auto options = parseRenderOptions(args);
    const auto plans =
        options.isBatch()
            ? planBatchRender(options.inputs, options.outputFolder, options.outputExtension,
                              options.force)
            : std::vector<RenderPlan>{planSingleRender(options.inputs[0], options.output)};
    catchInterruptions();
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
