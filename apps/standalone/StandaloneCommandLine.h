#pragma once

#include <juce_core/juce_core.h>

namespace velq::standalone
{
/** What the Standalone does with its command line before it opens a window. */
struct CommandLineAnswer
{
    bool openWindow = true; // false: print the text and exit with exitCode
    int exitCode = 0;
    juce::String text;
    bool isError = false; // text goes to standard error
};

/** The usage text that `--help` prints (and the manual page is generated from). */
juce::String standaloneUsage();

CommandLineAnswer answerCommandLine(const juce::StringArray& arguments,
                                    const juce::String& version);
} // namespace velq::standalone
