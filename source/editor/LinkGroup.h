#pragma once

namespace velq::editor
{
/** The side knobs that follow each other while their group is linked. */
enum class LinkGroup
{
    eq,  // LowGain, LowFreq, HighGain, HighFreq; switched by "eqLink"
    sat, // Drive, Mix, OutputTrim; switched by "satLink"
};
} // namespace velq::editor
