#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the readout bubble says about a control: a knob's value, or the help sentence a
    control (or one of its ancestors) carries in a component property. */
namespace velq::editor::readout
{
inline const juce::Identifier helpTextProperty{"velqHelpText"};
// The saturation type selector carries one sentence per character instead.
inline const juce::Identifier creamHelpProperty{"velqCreamHelp"};
inline const juce::Identifier gritHelpProperty{"velqGritHelp"};

/** The knob's text for its current value, as its value-to-text function writes it. */
juce::String valueText(juce::Slider& knob);

/** Walking up from a component to (not including) root: the first that carries help. */
juce::Component* findHelpCarrier(juce::Component* from, const juce::Component& root);
/** Walking up from a component to (not including) root: the first knob. */
juce::Slider* findKnob(juce::Component* from, const juce::Component& root);

juce::String helpTextOf(const juce::Component& carrier);
juce::String saturationTypeHelp(const juce::Component& selector, bool grit);

/** True when the component is root or lies inside it. */
bool isInside(const juce::Component* component, const juce::Component& root);
} // namespace velq::editor::readout
