#pragma once

#include "audiofile/AudioPath.h"

#include <vector>

namespace velq::cli
{
/** One file of a render: where it is read from and written to (a file or a standard
    stream), or why it is refused before it starts. */
struct RenderPlan
{
    AudioPath input, output;
    juce::String outputFormat; // the extension that names the output's format ("wav", ...)
    juce::String refusal;      // empty when the file can be rendered

    bool isRefused() const { return refusal.isNotEmpty(); }
};

/** "render IN OUT": OUT is replaced if it exists, never when it is IN. A file's extension
    names its format; `streamFormat` names that of the standard output. */
RenderPlan planSingleRender(const AudioPath& input, const AudioPath& output,
                            const juce::String& streamFormat);

/** "render IN... --out-dir DIR": each output in DIR, named after its input with the given
    extension (the input's own when empty). An existing file is replaced only with `force`;
    an input, or another input's output, never. */
std::vector<RenderPlan> planBatchRender(const juce::Array<juce::File>& inputs,
                                        const juce::File& folder, const juce::String& extension,
                                        bool force);
} // namespace velq::cli
