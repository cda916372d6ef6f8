#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace velq::editor
{
/** Input trim, side "a" output trim and side "b" output trim in dB, as captured when an
    input drag began (or after a preset load or an undo). */
using TrimValues = std::array<double, 3>;

/** The output trims that keep the overall level while the input moves from where it was
    captured to inputNow: each moves by the opposite amount from its captured value and
    stops at the end of its own range. Measured from the capture, so releasing Control
    freezes the trims and pressing it again resumes from the capture, not from the frozen
    values. */
std::array<double, 2> compensatedOutputTrims(const TrimValues& captured, double inputNow,
                                             const std::array<juce::Range<double>, 2>& ranges);
} // namespace velq::editor
