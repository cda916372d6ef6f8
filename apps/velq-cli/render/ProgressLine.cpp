/*
 * Keeps one status line on standard error and builds the text for a single file's progress.
 * Whether to draw is settled once, at construction; after that show and clear do nothing on a
 * disabled line, and clear writes only if something is drawn. The destructor clears, so no stale
 * text stays behind.
 */
#include "render/ProgressLine.h"

#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velq::cli
{
namespace
{
int terminalWidth()
{
    winsize size{};
    constexpr int fallbackWidth = 80;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col
                                                                           : fallbackWidth;
}

// Rounds up to whole seconds: 41.2 gives "0:42", and 3725 gives "1:02:05". Negative times count as
// zero.
juce::String minutesAndSeconds(double seconds)
{
    const auto whole = (int)std::ceil(juce::jmax(0.0, seconds));
    const auto hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    const auto twoDigits = [](int n) { return juce::String(n).paddedLeft('0', 2); };
    return hours > 0 ? juce::String(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest)
                     : juce::String(minutes) + ":" + twoDigits(rest);
}
} // namespace

ProgressLine::ProgressLine(bool wanted) : enabled(wanted && isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine()
{
    clear();
}

// The text stops one column short of the width, since a wrapped line could not be redrawn with
// "\r".
void ProgressLine::show(const juce::String& text)
{
    if (!enabled)
        return;
    // "\r" and "erase to the end of the line": the new text replaces the old in place.
    std::cerr << "\r" << text.substring(0, terminalWidth() - 1) << "\033[K" << std::flush;
    drawn = true;
}

void ProgressLine::clear()
{
    if (!enabled || !drawn)
        return;
    std::cerr << "\r\033[K" << std::flush;
    drawn = false;
}

juce::String describeFileProgress(const juce::String& name, juce::int64 framesDone,
                                  juce::int64 framesTotal, double sampleRate, double elapsedSeconds)
{
    // A stream of unstated length shows how far it has come instead of a percentage.
    const bool lengthKnown = framesTotal > 0;
    auto text = name + " " +
                (lengthKnown ? juce::String(100 * framesDone / framesTotal) + "%"
                             : minutesAndSeconds(sampleRate > 0.0 ? framesDone / sampleRate : 0.0));
    if (framesDone <= 0 || elapsedSeconds <= 0.0 || sampleRate <= 0.0)
        return text;
    // 480000 of 1440000 frames at 48000 Hz after 2 s are 10 s of audio, so "33% 5.0x"; the
    // remaining 20 s at that speed give "0:04 left". The early return above keeps the speed over
    // zero for the division below.
    const auto speed = (double)framesDone / sampleRate / elapsedSeconds;
    text << " " << juce::String(speed, 1) << "x";
    if (!lengthKnown)
        return text;
    const auto secondsLeft = (double)(framesTotal - framesDone) / sampleRate / speed;
    return text + " " + minutesAndSeconds(secondsLeft) + " left";
}
} // namespace velq::cli
