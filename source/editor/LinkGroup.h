#pragma once

#include "processor/ParameterLayout.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace velq::editor
{
/** The side knobs that follow each other while their group is linked; which parameters
    belong to a group is declared once, in the parameter table (sideParameters). */
using LinkGroup = velq::LinkGroup;

/** The parameter base names of a group, in the order the knobs are rebound. */
const juce::StringArray& linkGroupSuffixes(LinkGroup group);

/** "eqLink" or "satLink". */
const char* linkParameterId(LinkGroup group);

/** The group a base name belongs to; none for "SatType" and the global parameters. */
std::optional<LinkGroup> linkGroupOf(const juce::String& suffix);

/** A link switch's raw value (in its own units) reads as linked above one half. */
inline bool isLinkedValue(float rawValue) noexcept
{
    return rawValue > 0.5f;
}
} // namespace velq::editor
