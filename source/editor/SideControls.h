#pragma once

#include "editor/LinkGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace velq::editor
{
/** The knobs of a side in the order they go onto the rack; indexes sideKnobs(). */
enum class SideKnob
{
    lowGain,
    lowFreq,
    highGain,
    highFreq,
    drive,
    mix,
    outputTrim
};
inline constexpr size_t sideKnobCount = 7;

/** The knobs of one side and their bindings; the editor knows it as
    VelqAudioProcessorEditor::SideControls. */
struct SideControls
{
    juce::Slider lowGain, lowFreq, highGain, highFreq, drive;
    juce::ComboBox satTypeBox; // holds the binding only; satTypeButton is what users see
    juce::Slider mix, outputTrim;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    std::unique_ptr<SliderAttachment> lowGainAttachment, lowFreqAttachment, highGainAttachment,
        highFreqAttachment, driveAttachment;
    std::unique_ptr<ComboBoxAttachment> satTypeAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment, outputTrimAttachment;

    /** The seven knobs, in the order they go onto the rack. */
    std::array<juce::Slider*, sideKnobCount> knobs();
};

/** What the faceplate engraves around a knob. */
enum class Engraving
{
    none,
    scale,
    scaleWithEnds, // with the "-6" and "+6" end labels
    steps,         // the knob's step labels
};

/** One knob as both sides have it: which member it is, what it is bound to, how it looks,
    reads and links, and where it sits. */
struct SideKnobDescription
{
    juce::Slider SideControls::*slider;
    std::unique_ptr<SideControls::SliderAttachment> SideControls::*attachment;
    const char* idBase;                // the parameter id is the side prefix followed by this
    const juce::Identifier* style;     // look-and-feel flag
    const juce::StringArray* steps;    // labels of a stepped knob; nullptr for a continuous one
    juce::String (*valueText)(double); // text of a continuous knob's value
    double resetValue;                 // double-click value of a continuous knob
    Engraving engraving;
    std::array<juce::Rectangle<int>, 2> bounds; // design units on the rack, side "a" then "b"
    LinkGroup group{};                          // from the parameter table, by idBase
};

/** Every knob of a side, indexed by SideKnob. */
const std::array<SideKnobDescription, sideKnobCount>& sideKnobs();

/** The value with one decimal, "2.5"; with a unit, "-3.0 dB", "100.0%". */
juce::String plainText(double value);
juce::String decibelText(double value);
juce::String percentText(double value);

/** The text a knob shows for a value: a stepped knob shows the step label nearest the value
    (halves away from zero), a continuous knob its own text. */
std::function<juce::String(double)> valueTextOf(const SideKnobDescription& knob);
} // namespace velq::editor
