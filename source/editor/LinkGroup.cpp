#include "editor/LinkGroup.h"

namespace velq::editor
{
namespace
{
juce::StringArray suffixesOf(LinkGroup group)
{
    juce::StringArray suffixes;
    for (const auto& parameter : sideParameters)
        if (parameter.linkGroup == group)
            suffixes.add(parameter.id);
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
    return globalParameters[(size_t)linkSwitchOf(group)].id;
}

std::optional<LinkGroup> linkGroupOf(const juce::String& suffix)
{
    for (const auto& parameter : sideParameters)
        if (suffix == parameter.id)
            return parameter.linkGroup;
    return std::nullopt;
}
} // namespace velq::editor
