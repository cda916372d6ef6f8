/*
 * Decides, before rendering starts, where each input goes, which extension names the output's
 * format and whether the file must be refused. A refusal is returned as text in the plan rather
 * than raised, so one bad file in a batch leaves the plans of the others intact. The batch path
 * builds its plans in input order and checks each new output against the plans already made.
 */
#include "render/RenderPlan.h"

#include <filesystem>

namespace velq::cli
{
namespace
{
// Two different paths can name one file through a link, so existing files are also compared by
// identity. The error_code overload returns false on failure instead of throwing.
bool isSameFile(const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return a.exists() && b.exists() &&
           std::filesystem::equivalent(a.getFullPathName().toStdString(),
                                       b.getFullPathName().toStdString(), error);
}

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String extensionOf(const juce::File& file)
{
    return file.getFileExtension().substring(1).toLowerCase();
}

juce::File outputInFolder(const juce::File& input, const juce::File& folder,
                          const juce::String& extension)
{
    // Leading dots are trimmed, so "flac" and ".flac" both turn kick.wav into kick.flac.
    const auto suffix =
        extension.isEmpty() ? input.getFileExtension() : "." + extension.trimCharactersAtStart(".");
    return folder.getChildFile(input.getFileNameWithoutExtension() + suffix);
}

juce::String batchRefusal(const std::vector<RenderPlan>& earlier, const juce::File& input,
                          const juce::File& output, const juce::Array<juce::File>& inputs,
                          bool force)
{
    // Compares with every input, not just this one, since one file's output may be another's
    // source. It comes before the force test, so force cannot lift it.
    for (const auto& other : inputs)
        if (isSameFile(other, output))
            return "refusing to overwrite the input file " + quoted(other);
    // With x/kick.wav and y/kick.wav both outputs would be kick.wav in the folder: the first keeps
    // the name, the second is refused.
    for (const auto& plan : earlier)
        if (plan.output.getFile() == output)
            return quoted(output) + " is already written from " + quoted(plan.input.getFile()) +
                   " (inputs of the same name)";
    if (output.isDirectory())
        return quoted(output) + " is a folder";
    if (output.exists() && !force)
        return quoted(output) + " exists: add --force to replace it (rendering " + quoted(input) +
               ")";
    return {};
}
} // namespace

RenderPlan planSingleRender(const AudioPath& input, const AudioPath& output,
                            const juce::String& streamFormat)
{
    RenderPlan plan{input, output, streamFormat, {}};
    if (output.isStandardStream())
        return plan;
    plan.outputFormat = extensionOf(output.getFile());
    const auto& outputFile = output.getFile();
    if (!input.isStandardStream() && isSameFile(input.getFile(), outputFile))
        plan.refusal = "refusing to overwrite the input file";
    else if (outputFile.isDirectory())
        plan.refusal = quoted(outputFile) + " is a folder: render into a folder with --out-dir";
    else if (!outputFile.getParentDirectory().isDirectory())
        plan.refusal =
            "output folder does not exist: " + outputFile.getParentDirectory().getFullPathName();
    return plan;
}

std::vector<RenderPlan> planBatchRender(const juce::Array<juce::File>& inputs,
                                        const juce::File& folder, const juce::String& extension,
                                        bool force)
{
    std::vector<RenderPlan> plans;
    for (const auto& input : inputs)
    {
        const auto output = outputInFolder(input, folder, extension);
        // batchRefusal runs before push_back adds the entry, so a plan is not compared with its
        // own output.
        plans.push_back({AudioPath(input, AudioPath::Direction::input),
                         AudioPath(output, AudioPath::Direction::output), extensionOf(output),
                         batchRefusal(plans, input, output, inputs, force)});
    }
    return plans;
}
} // namespace velq::cli
