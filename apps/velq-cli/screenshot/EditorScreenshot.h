#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>

namespace velq::cli
{
/** What the plain editor screenshot shows. */
struct EditorScreenshotOptions
{
    int width = 865;
    float scale = 1.0f; // pixel density of the picture
    bool bypass = false;
    bool about = false;
    juce::File state;                             // host state to restore first
    std::optional<std::pair<float, float>> meter; // needle deflections, 1.0 = 0 VU
    juce::String readout; // parameter id or control name: its hover bubble is shown
};

EditorScreenshotOptions parseEditorScreenshotOptions(const juce::ArgumentList& args);

/** Builds a processor and its editor off screen, applies the options and draws it. */
juce::Image renderEditorScreenshot(const EditorScreenshotOptions& options);
} // namespace velq::cli
