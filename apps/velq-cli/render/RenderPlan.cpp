#include "render/RenderPlan.h"

#include <filesystem>

namespace velq::cli
{
namespace
{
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

juce::File outputInFolder(const juce::File& input, const juce::File& folder,
                          const juce::String& extension)
{
    const auto suffix =
        extension.isEmpty() ? input.getFileExtension() : "." + extension.trimCharactersAtStart(".");
    return folder.getChildFile(input.getFileNameWithoutExtension() + suffix);
}

juce::String batchRefusal(const std::vector<RenderPlan>& earlier, const RenderPlan& plan,
                          const juce::Array<juce::File>& inputs, bool force)
{
    for (const auto& input : inputs)
        if (isSameFile(input, plan.output))
            return "refusing to overwrite the input file " + quoted(input);
    for (const auto& other : earlier)
        if (other.output == plan.output)
            return quoted(plan.output) + " is already written from " + quoted(other.input) +
                   " (inputs of the same name)";
    if (plan.output.isDirectory())
        return quoted(plan.output) + " is a folder";
    if (plan.output.exists() && !force)
        return quoted(plan.output) + " exists: add --force to replace it (rendering " +
               quoted(plan.input) + ")";
    return {};
}
} // namespace

RenderPlan planSingleRender(const juce::File& input, const juce::File& output)
{
    RenderPlan plan{input, output, {}};
    if (isSameFile(input, output))
        plan.refusal = "refusing to overwrite the input file";
    else if (output.isDirectory())
        plan.refusal = quoted(output) + " is a folder: render into a folder with --out-dir";
    else if (!output.getParentDirectory().isDirectory())
        plan.refusal =
            "output folder does not exist: " + output.getParentDirectory().getFullPathName();
    return plan;
}

std::vector<RenderPlan> planBatchRender(const juce::Array<juce::File>& inputs,
                                        const juce::File& folder, const juce::String& extension,
                                        bool force)
{
    std::vector<RenderPlan> plans;
    for (const auto& input : inputs)
    {
        RenderPlan plan{input, outputInFolder(input, folder, extension), {}};
        plan.refusal = batchRefusal(plans, plan, inputs, force);
        plans.push_back(plan);
    }
    return plans;
}
} // namespace velq::cli
