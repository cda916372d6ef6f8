#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelqAudioProcessor;

namespace velq::cli
{
/** Loads a preset named by a factory preset's name (any case) or key, a "user:" key or
    a preset file path; fails the command with one line when nothing loadable matches. */
void applyPreset(VelqAudioProcessor& processor, const juce::String& nameOrFile);

/** Applies the last "--preset" argument, if there is one. */
void applyPresetOption(VelqAudioProcessor& processor, const juce::ArgumentList& args);
} // namespace velq::cli
