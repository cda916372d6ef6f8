#pragma once

#include <juce_core/juce_core.h>

/** Each command lives in a file of its own and registers itself here. */
namespace velq::cli
{
void addInfoCommand(juce::ConsoleApplication& app);
void addRenderCommand(juce::ConsoleApplication& app);
void addBenchCommand(juce::ConsoleApplication& app);
void addScreenshotCommand(juce::ConsoleApplication& app);
void addPresetCommand(juce::ConsoleApplication& app);
void addMeasureCommand(juce::ConsoleApplication& app);
} // namespace velq::cli
