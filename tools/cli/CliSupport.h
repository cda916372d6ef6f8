#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace velq::cli
{
/** A strictly parsed finite number, or nothing ("12dB", "", "nan" are refused). */
std::optional<double> parseNumber(const juce::String& text);

/** One "id=value" assignment, checked and ready to apply. */
struct Assignment
{
    juce::RangedAudioParameter* parameter = nullptr;
    float normalisedValue = 0.0f;

    void apply() const;
};

/** Reads one "id=value" assignment in the parameter's own units; fails the command
    (one-line error) on an unknown id, a non-numeric or an out-of-range value. */
Assignment parseAssignment(juce::AudioProcessor& processor, const juce::String& assignment);

/** Reads and applies one assignment at once. */
void applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment);

/** Every value that follows the option (e.g. all "--set" arguments). */
juce::StringArray valuesOfOption(const juce::ArgumentList& args, const juce::String& option);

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

/** "--scale S": the pixel density of a picture, 0.25 to 4, 1 when absent. */
float pixelScaleOption(const juce::ArgumentList& args);

juce::RangedAudioParameter* findParameter(juce::AudioProcessor& processor, const juce::String& id);
} // namespace velq::cli
