#pragma once

#include <juce_core/juce_core.h>

namespace velq::cli
{

// "screenshot": renders pictures of the user interface into PNG files. Each mode is an
// option of its own ("--gallery OUT.png" for the widget gallery).
juce::ConsoleApplication::Command makeScreenshotCommand();

} // namespace velq::cli
