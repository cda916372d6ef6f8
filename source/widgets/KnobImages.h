#pragma once

#include <juce_graphics/juce_graphics.h>

// The knob pictures, decoded and rescaled once per process so that painting only
// transforms a small cached image. Each is invalid when its picture is not embedded.
namespace velq::ui::knobImages
{

inline constexpr const char* largeKnobFileName = "knob-large-skirted.png";
inline constexpr const char* smallKnobFileName = "knob-small-pointer.png";

const juce::Image& largeKnob();       // 768 x 768
const juce::Image& smallKnob();       // 512 x 512
const juce::Image& knobComboSlider(); // 512 x 512, its own copy
const juce::Image& knobComboBox();    // 512 x 512, its own copy

} // namespace velq::ui::knobImages
