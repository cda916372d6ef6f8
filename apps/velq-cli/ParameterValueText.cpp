/*
 * Translates between parameter values and the words typed or printed for them. Printing and
 * parsing draw on the same word lists, so a word that valueWordsOf lists is one
 * parseParameterValue accepts. Values here are in the parameter's own units, such as a choice's
 * index or 0 and 1 for a switch, not the host's 0 to 1 scale. Parsing tries a number first, then a
 * word, and builds an error text only when both fail.
 */
#include "ParameterValueText.h"

#include "CliSupport.h"

namespace velq::cli
{
namespace
{
/** What a switch accepts for on and for off; the first of each is the one `info` shows. */
const juce::StringArray& switchOnWords()
{
    static const juce::StringArray words{"on", "true", "yes"};
    return words;
}
// Must keep as many entries as switchOnWords, in matching order, because refusal pairs the two
// lists by index.
const juce::StringArray& switchOffWords()
{
    static const juce::StringArray words{"off", "false", "no"};
    return words;
}

const juce::AudioParameterChoice* asChoice(const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*>(&parameter);
}

bool isSwitch(const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr;
}

// Returns the first match, or -1 if there is none.
int indexIgnoringCase(const juce::StringArray& words, const juce::String& text)
{
    for (int i = 0; i < words.size(); ++i)
        if (words[i].equalsIgnoreCase(text))
            return i;
    return -1;
}

// With the labels Cream and Grit, "grit" gives 1, the label's index. A continuous parameter has no
// words and always gives nothing.
std::optional<float> valueOfWord(const juce::RangedAudioParameter& parameter,
                                 const juce::String& text)
{
    if (const auto* choice = asChoice(parameter))
        if (const auto index = indexIgnoringCase(choice->choices, text); index >= 0)
            return (float)index;
    if (isSwitch(parameter))
    {
        if (indexIgnoringCase(switchOnWords(), text) >= 0)
            return 1.0f;
        if (indexIgnoringCase(switchOffWords(), text) >= 0)
            return 0.0f;
    }
    return std::nullopt;
}

// isNumber matters only for a continuous parameter, where it separates text that is no number from
// a number out of range. Choices and switches get the full list of accepted words either way.
juce::String refusal(const juce::RangedAudioParameter& parameter, const juce::String& text,
                     bool isNumber)
{
    const auto& range = parameter.getNormalisableRange();
    const auto id = "'" + parameter.getParameterID() + "'";
    const auto got = ", got '" + text + "'";
    if (const auto* choice = asChoice(parameter))
        return "value of " + id + " must be one of " + choice->choices.joinIntoString("|") +
               " or an index from 0 to " + juce::String(choice->choices.size() - 1) + got;
    if (isSwitch(parameter))
    {
        juce::StringArray pairs;
        // Yields "off|on, false|true, no|yes", to which "or 0|1" is added.
        for (int i = 0; i < switchOnWords().size(); ++i)
            pairs.add(switchOffWords()[i] + "|" + switchOnWords()[i]);
        return "value of " + id + " must be " + pairs.joinIntoString(", ") + " or 0|1" + got;
    }
    if (!isNumber)
        return "value of " + id + " is not a number: '" + text + "'";
    return "value of " + id + " is out of range " + juce::String(range.start) + " to " +
           juce::String(range.end);
}
} // namespace

juce::StringArray valueWordsOf(const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = asChoice(parameter))
        return choice->choices;
    // Off comes first so that each word's position equals the switch's value; valueAsWord relies
    // on this.
    if (isSwitch(parameter))
        return {switchOffWords()[0], switchOnWords()[0]};
    return {};
}

juce::String valueAsWord(const juce::RangedAudioParameter& parameter, float value)
{
    const auto words = valueWordsOf(parameter);
    // Rounding absorbs small errors from the conversion out of the normalised value. For a
    // continuous parameter the word list is empty, so no index fits and the plain number is
    // printed.
    const auto index = juce::roundToInt(value);
    return juce::isPositiveAndBelow(index, words.size()) ? words[index] : juce::String(value);
}

std::optional<float> parseParameterValue(const juce::RangedAudioParameter& parameter,
                                         const juce::String& text, juce::String& error)
{
    // A number first, so that every value that worked as a number keeps its meaning; no
    // label is a number within its own parameter's range (the frequency labels lie far
    // above their indices).
    const auto& range = parameter.getNormalisableRange();
    const auto number = parseNumber(text);
    // Both ends of the range are accepted. A number outside it is not refused yet: for a choice of
    // five items, "60" exceeds the last index 4 and is then compared with the labels.
    if (number && *number >= range.start && *number <= range.end)
        return (float)*number;
    if (const auto word = valueOfWord(parameter, text.trim()))
        return word;
    // Written only on failure, so callers should read it only when nothing is returned.
    error = refusal(parameter, text, number.has_value());
    return std::nullopt;
}
} // namespace velq::cli
