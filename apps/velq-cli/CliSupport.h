#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace velq::cli
{
/** The sample rates velq-cli renders and reports latencies for. */
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 768000.0;

/** A strictly parsed finite number, or nothing ("12dB", "", "nan" are refused). */
std::optional<double> parseNumber(const juce::String& text);

/** One "id=value" assignment, checked and ready to apply. */
struct Assignment
{
    juce::RangedAudioParameter* parameter = nullptr;
    float normalisedValue = 0.0f;

    void apply() const;
};

/** Reads one "id=value" assignment: a number in the parameter's own units, a choice's label
    or a switch's on/off (ParameterValueText.h); fails the command (one-line error) on an
    unknown id or a value the parameter does not take. */
Assignment parseAssignment(juce::AudioProcessor& processor, const juce::String& assignment);

/** Reads and applies one assignment at once. */
void applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment);

/** Every value that follows the option (e.g. all "--set" arguments). */
juce::StringArray valuesOfOption(const juce::ArgumentList& args, const juce::String& option);

/** Every group of `count` values that follows the option (e.g. "--at SECONDS id=value");
    fails with "OPTION expects USAGE" when a group is cut short. */
std::vector<juce::StringArray> valueGroupsOfOption(const juce::ArgumentList& args,
                                                   const juce::String& option, int count,
                                                   const juce::String& usage);

/** The last value given for the option ("--option VALUE"), or empty when absent. */
juce::String lastValueOf(const juce::ArgumentList& args, const juce::String& option);

/** An option's integer value within [min, max], or the fallback when the option is absent. */
int integerOption(const juce::ArgumentList& args, const juce::String& option, int fallback, int min,
                  int max);

/** An option's number within [min, max], or nothing when the option is absent. */
std::optional<double> numberOption(const juce::ArgumentList& args, const juce::String& option,
                                   double min, double max);

/** An option's comma-separated numbers, each within [min, max], or the fallback when the
    option is absent. */
std::vector<double> numberListOption(const juce::ArgumentList& args, const juce::String& option,
                                     double min, double max, std::vector<double> fallback);

/** One of a few words ("--report text|json"), the fallback when the option is absent. */
juce::String choiceOption(const juce::ArgumentList& args, const juce::String& option,
                          const juce::StringArray& choices, const juce::String& fallback);

/** Whether the flag (an option without a value, e.g. "--force") is given. */
bool hasFlag(const juce::ArgumentList& args, const juce::String& flag);

/** The option names a command accepts, each with the number of values it takes (0 for a
    flag). */
using OptionTable = std::vector<std::pair<juce::String, int>>;

/** The arguments from `first` on (by default those after the command word) that are not
    options or their values; fails on an option the table does not name. */
juce::StringArray positionalArguments(const juce::ArgumentList& args, const OptionTable& options,
                                      int first = 1);

/** "--scale S": the pixel density of a picture, 0.25 to 4, 1 when absent. */
float pixelScaleOption(const juce::ArgumentList& args);

juce::RangedAudioParameter* findParameter(juce::AudioProcessor& processor, const juce::String& id);
} // namespace velq::cli
