/*
 * Reads a control's bubble text from the component itself, either through the slider's text
 * function or from its properties, and searches upwards for the component that holds it.
 */
#include "editor/ReadoutTexts.h"

namespace velq::editor::readout
{
juce::String valueText(juce::Slider& knob)
{
    return knob.getTextFromValue(knob.getValue());
}

juce::Component* findHelpCarrier(juce::Component* from, const juce::Component& root)
{
    // A null start ends the loop at once, so callers may pass whatever lies under the mouse,
    // including nothing.
    for (auto* c = from; c != nullptr && c != &root; c = c->getParentComponent())
        if (c->getProperties().contains(helpTextProperty))
            return c;
    return nullptr;
}

juce::Slider* findKnob(juce::Component* from, const juce::Component& root)
{
    for (auto* c = from; c != nullptr && c != &root; c = c->getParentComponent())
        if (auto* knob = dynamic_cast<juce::Slider*>(c))
            return knob;
    return nullptr;
}

juce::String helpTextOf(const juce::Component& carrier)
{
    // A missing property reads as a void value, which becomes an empty string.
    return carrier.getProperties()[helpTextProperty].toString();
}

juce::String saturationTypeHelp(const juce::Component& selector, bool grit)
{
    return selector.getProperties()[grit ? gritHelpProperty : creamHelpProperty].toString();
}

bool isInside(const juce::Component* component, const juce::Component& root)
{
    return component != nullptr && (component == &root || root.isParentOf(component));
}
} // namespace velq::editor::readout
