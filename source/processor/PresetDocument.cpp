/*
 * Turns a parsed preset document into parameter changes that reach the host as complete gestures.
 * The version check changes nothing and comes first; the reset then puts the musical parameters at
 * their defaults, and applying the document overwrites those it names. That order matters, because
 * applying does no reset of its own: without one, a parameter the document omits would keep its
 * earlier value.
 */
#include "PresetDocument.h"

#include "ParameterLayout.h"
#include "state/SafeNumberReader.h"

#include <cmath>
#include <limits>

namespace velq::presetdocument
{
namespace
{
const juce::Identifier paramTag{"PARAM"};
const juce::Identifier idAttribute{"id"};
const juce::Identifier valueAttribute{"value"};

bool isWorkflowParameter(const juce::String& parameterId)
{
    static const juce::StringArray workflow = parameterIdsWhere(true);
    // The false turns off ignoring case, so an identifier spelt in another case does not count as
    // a workflow one.
    return workflow.contains(parameterId, false);
}

/** Leading blanks, an optional sign, digits up to the first non-digit; saturates
    instead of wrapping, so a huge future version still reads as one. */
juce::int64 parseVersion(const juce::String& text)
{
    constexpr juce::int64 saturation = std::numeric_limits<juce::int32>::max();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    juce::int64 value = 0;
    // Capping at every step holds value to 2147483647 at most, so value * 10 + 9 fits in 64 bits
    // however many digits follow. "12x" gives 12, "-3" gives -3 and "abc" gives 0.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin(saturation, value * 10 + (*p - '0'));
    return negative ? -value : value;
}

/** Single precision as the parameters hold it; out of float range becomes infinite,
    which setParameter then ignores. */
float narrowToFloat(double value)
{
    // A double such as 1e39 lies beyond float's largest value, about 3.4e38, and casting it
    // directly would be undefined. NaN fails the comparison and stays NaN through the cast.
    if (std::abs(value) > (double)std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return (float)value;
}

void setAsGesture(juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

bool isSupportedVersion(const juce::XmlElement& root)
{
    // Reading stops at the first non-digit, so "3.1" counts as 3 and is refused, while "2.9"
    // counts as 2 and passes.
    return !root.hasAttribute(versionAttribute) ||
           parseVersion(root.getStringAttribute(versionAttribute)) < firstUnsupportedVersion;
}

void resetMusicalParameters(juce::AudioProcessorValueTreeState& tree)
{
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (!isWorkflowParameter(ranged->getParameterID()))
                setAsGesture(*ranged, ranged->getDefaultValue());
}

void setParameter(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                  float value)
{
    auto* parameter = tree.getParameter(parameterId);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    const auto& range = parameter->getNormalisableRange();
    // With a range of -12 to 12, a value of 20 becomes 12 and -30 becomes -12.
    const auto clamped = value < range.start ? range.start : juce::jmin(value, range.end);
    setAsGesture(*parameter, parameter->convertTo0to1(clamped));
}

void applyParameters(juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase(paramTag.toString()))
            continue;
        const auto id = child->getStringAttribute(idAttribute);
        if (isWorkflowParameter(id))
            continue;
        // The leading number of the text; missing or not a number gives 0.
        setParameter(tree, id,
                     narrowToFloat(safenumber::parse(child->getStringAttribute(valueAttribute))));
    }
}
} // namespace velq::presetdocument
