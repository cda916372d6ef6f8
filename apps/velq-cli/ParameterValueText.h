#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace velq::cli
{
/** The words a parameter's value may be written in, as `info` prints them: a choice's item
    labels ("Cream", "Grit"), a switch's "off" and "on"; none for a continuous parameter.
    Taken from the parameter itself, so they are the ones the parameter table declares. */
juce::StringArray valueWordsOf(const juce::RangedAudioParameter& parameter);

/** The current value as `info` shows a default: the label of a choice, "off"/"on" for a
    switch, the number otherwise. */
juce::String valueAsWord(const juce::RangedAudioParameter& parameter, float value);

/** A value typed for a parameter, in its own units. A number in the parameter's range is
    taken as before (dB, percent, choice index, 0/1); otherwise a choice's label in any case
    ("grit", "4X", "7.1k", "m/s") or, for a switch, on/off, true/false or yes/no. Nothing
    when the text is none of these; `error` then says why and lists what is accepted. */
std::optional<float> parseParameterValue(const juce::RangedAudioParameter& parameter,
                                         const juce::String& text, juce::String& error);
} // namespace velq::cli
