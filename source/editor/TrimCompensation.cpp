/*
 * Shifts both output trims against an input move: input 0 to 3 dB takes a trim of -1 to -4, within
 * its range.
 */
#include "editor/TrimCompensation.h"

namespace velq::editor
{
std::array<double, 2> compensatedOutputTrims(const TrimValues& captured, double inputNow,
                                             const std::array<juce::Range<double>, 2>& ranges)
{
    const auto delta = inputNow - captured[0];
    return {ranges[0].clipValue(captured[1] - delta), ranges[1].clipValue(captured[2] - delta)};
}
} // namespace velq::editor
