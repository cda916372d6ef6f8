/*
 * Turns command-line text into checked numbers, choices, positional arguments and parameter
 * changes. The readers of option values all go through valueGroupsOfOption(), and those that
 * return a single setting use the last occurrence when an option is repeated. Bad input ends the
 * command through ConsoleApplication::fail(), which throws, so the lines after each check can rely
 * on it having passed.
 */
#include "CliSupport.h"

#include "ParameterValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velq::cli
{
// The whole text has to be one finite number, apart from spaces around it: " 1e3 " gives 1000,
// while "12abc", "inf" and an empty text give nullopt.
std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;
    // strtod sets this to the first character it did not use, so it equals the end of the string
    // only when nothing is left over.
    char* end = nullptr;
    const auto value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The id must match exactly, including case. Parameters without a range are passed over, and null
// means that nothing matched.
juce::RangedAudioParameter* findParameter(juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

Assignment parseAssignment(juce::AudioProcessor& processor, const juce::String& assignment)
{
    // Splits at the first "=" only, so "a=b=c" gives the id "a" and the value text "b=c".
    const auto id = assignment.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf("=", false, false);
    if (!assignment.contains("="))
        juce::ConsoleApplication::fail("expected id=value, got '" + assignment + "'");

    auto* parameter = findParameter(processor, id);
    if (parameter == nullptr)
        juce::ConsoleApplication::fail("unknown parameter id '" + id + "'");

    juce::String error;
    const auto value = parseParameterValue(*parameter, valueText, error);
    if (!value)
        juce::ConsoleApplication::fail(error);
    // The value is converted from the parameter's own units to 0..1, the scale that
    // setValueNotifyingHost() takes. The parameter itself changes only in apply().
    return {parameter, parameter->convertTo0to1((float)*value)};
}

void Assignment::apply() const
{
    parameter->setValueNotifyingHost(normalisedValue);
}

void applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment)
{
    parseAssignment(processor, assignment).apply();
}

juce::StringArray valuesOfOption(const juce::ArgumentList& args, const juce::String& option)
{
    juce::StringArray values;
    for (const auto& group : valueGroupsOfOption(args, option, 1, "a value"))
        values.add(group[0]);
    return values;
}

// Collects one group of count values for each occurrence of the option, in command-line order. The
// values are taken as they stand, even if they begin with dashes.
std::vector<juce::StringArray> valueGroupsOfOption(const juce::ArgumentList& args,
                                                   const juce::String& option, int count,
                                                   const juce::String& usage)
{
    std::vector<juce::StringArray> groups;
    for (int i = 0; i < args.size(); ++i)
        if (args[i].text == option)
        {
            // The last value sits at i + count, which must be a valid index: with count 1, an
            // option at the very end fails.
            if (i + count >= args.size())
                juce::ConsoleApplication::fail(option + " expects " + usage);
            juce::StringArray group;
            // Advancing i also steps over the values, so one that equals the option's name does
            // not start another group.
            for (int k = 0; k < count; ++k)
                group.add(args[++i].text);
            groups.push_back(group);
        }
    return groups;
}

// An absent option and an empty value both give an empty string, so numberOption() and
// numberListOption() treat them alike.
juce::String lastValueOf(const juce::ArgumentList& args, const juce::String& option)
{
    const auto values = valuesOfOption(args, option);
    return values.isEmpty() ? juce::String() : values[values.size() - 1];
}

int integerOption(const juce::ArgumentList& args, const juce::String& option, int fallback, int min,
                  int max)
{
    const auto values = valuesOfOption(args, option);
    if (values.isEmpty())
        return fallback;
    const auto value = parseNumber(values[values.size() - 1]);
    // The range is tested on the double, before the cast, so the cast cannot overflow. "2.0"
    // passes as 2 and "2.5" fails; both limits are allowed.
    if (!value || *value != std::floor(*value) || *value < min || *value > max)
        juce::ConsoleApplication::fail(option + " expects a whole number from " +
                                       juce::String(min) + " to " + juce::String(max));
    return (int)*value;
}

std::optional<double> numberOption(const juce::ArgumentList& args, const juce::String& option,
                                   double min, double max)
{
    const auto text = lastValueOf(args, option);
    if (text.isEmpty())
        return std::nullopt;
    const auto value = parseNumber(text);
    if (!value || *value < min || *value > max)
        juce::ConsoleApplication::fail(option + " expects a number from " + juce::String(min) +
                                       " to " + juce::String(max));
    return value;
}

// A later occurrence replaces the whole list instead of adding to it, and one bad item fails the
// command. The fallback is returned without a range check.
std::vector<double> numberListOption(const juce::ArgumentList& args, const juce::String& option,
                                     double min, double max, std::vector<double> fallback)
{
    const auto text = lastValueOf(args, option);
    if (text.isEmpty())
        return fallback;
    std::vector<double> numbers;
    for (const auto& item : juce::StringArray::fromTokens(text, ",", ""))
    {
        const auto value = parseNumber(item);
        if (!value || *value < min || *value > max)
            juce::ConsoleApplication::fail(option + " expects numbers from " + juce::String(min) +
                                           " to " + juce::String(max) +
                                           ", separated by commas, got '" + item + "'");
        numbers.push_back(*value);
    }
    return numbers;
}

// Upper and lower case count as different. The fallback need not be among the choices, as it is
// returned before the test.
juce::String choiceOption(const juce::ArgumentList& args, const juce::String& option,
                          const juce::StringArray& choices, const juce::String& fallback)
{
    const auto values = valuesOfOption(args, option);
    if (values.isEmpty())
        return fallback;
    const auto& value = values[values.size() - 1];
    if (!choices.contains(value))
        juce::ConsoleApplication::fail(option + " expects " + choices.joinIntoString("|") +
                                       ", got '" + value + "'");
    return value;
}

bool hasFlag(const juce::ArgumentList& args, const juce::String& flag)
{
    for (const auto& argument : args.arguments)
        if (argument.text == flag)
            return true;
    return false;
}

// The table pairs each option with the number of values it takes. With an entry for "--peer" and
// 1, the arguments "--peer x in.wav" leave only "in.wav". Text with a single dash, such as "-18",
// counts as positional.
juce::StringArray positionalArguments(const juce::ArgumentList& args, const OptionTable& options,
                                      int first)
{
    juce::StringArray positional;
    for (int i = first; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const auto& entry) { return entry.first == text; });
        if (option != options.end())
            i += option->second; // its values are read by the option's own parser
        else if (text.startsWith("--"))
            juce::ConsoleApplication::fail("unknown option '" + text + "'");
        else
            positional.add(text);
    }
    return positional;
}

float pixelScaleOption(const juce::ArgumentList& args)
{
    constexpr double minimumScale = 0.25, maximumScale = 4.0;
    // Gives 1.0 when no scale is set; a number outside the limits fails and is not clamped.
    return (float)numberOption(args, "--scale", minimumScale, maximumScale).value_or(1.0);
}
} // namespace velq::cli
