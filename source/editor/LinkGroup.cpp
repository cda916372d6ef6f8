#include "editor/LinkGroup.h"

#include "processor/ParameterLayout.h"

namespace velq::editor
{
const juce::StringArray& linkGroupSuffixes(LinkGroup group)
{
    static const juce::StringArray eq{ids::lowGain, ids::lowFreq, ids::highGain, ids::highFreq};
    static const juce::StringArray sat{ids::drive, ids::mix, ids::outputTrim};
    return group == LinkGroup::eq ? eq : sat;
}

const char* linkParameterId(LinkGroup group)
{
    return group == LinkGroup::eq ? ids::eqLink : ids::satLink;
}

std::optional<LinkGroup> linkGroupOf(const juce::String& suffix)
{
    for (auto group : {LinkGroup::eq, LinkGroup::sat})
        if (linkGroupSuffixes(group).contains(suffix))
            return group;
    return std::nullopt;
}
} // namespace velq::editor
