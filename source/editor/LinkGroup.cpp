#include "editor/LinkGroup.h"

#include "editor/SideControls.h"
#include "processor/ParameterLayout.h"

namespace velq::editor
{
namespace
{
juce::StringArray suffixesOf(LinkGroup group)
{
    juce::StringArray suffixes;
    for (const auto& knob : sideKnobs())
        if (knob.group == group)
            suffixes.add(knob.idBase);
    return suffixes;
}
} // namespace

const juce::StringArray& linkGroupSuffixes(LinkGroup group)
{
    static const juce::StringArray eq = suffixesOf(LinkGroup::eq);
    static const juce::StringArray sat = suffixesOf(LinkGroup::sat);
    return group == LinkGroup::eq ? eq : sat;
}

const char* linkParameterId(LinkGroup group)
{
    return group == LinkGroup::eq ? ids::eqLink : ids::satLink;
}

std::optional<LinkGroup> linkGroupOf(const juce::String& suffix)
{
    for (const auto& knob : sideKnobs())
        if (suffix == knob.idBase)
            return knob.group;
    return std::nullopt;
}
} // namespace velq::editor
