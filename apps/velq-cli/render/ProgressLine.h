#pragma once

#include <juce_core/juce_core.h>

namespace velq::cli
{
/** One line on standard error that is redrawn in place: only when standard error is a
    terminal (never into a log or a pipe) and not silenced. */
class ProgressLine
{
public:
    explicit ProgressLine(bool wanted);
    ~ProgressLine();

    bool isShown() const noexcept { return enabled; }

    /** Draws the text over the previous one, cut to the terminal's width. */
    void show(const juce::String& text);

    /** Removes the line, so that other output starts on a clean line. */
    void clear();

private:
    bool enabled;
    bool drawn = false;
};

/** "mix.wav 45% 12.3x 0:42 left" for one file in progress; "standard input 1:05 12.3x" for
    a stream of unknown length (framesTotal 0). */
juce::String describeFileProgress(const juce::String& name, juce::int64 framesDone,
                                  juce::int64 framesTotal, double sampleRate,
                                  double elapsedSeconds);
} // namespace velq::cli
