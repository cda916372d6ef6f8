#pragma once

#include "editor/VelqAudioProcessorEditor.h"

#include <memory>

namespace velq::test
{
/** A processor and an editor on it, off screen. */
struct EditorFixture
{
    VelqAudioProcessor processor;
    std::unique_ptr<VelqAudioProcessorEditor> editor;

    VelqAudioProcessorEditor& open()
    {
        editor = std::make_unique<VelqAudioProcessorEditor>(processor);
        return *editor;
    }

    void setParameter(const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    }

    juce::var stored(const juce::Identifier& key) const
    {
        return processor.apvts.state.getProperty(key);
    }
};

inline juce::MouseEvent mouseEventOn(juce::Component& component, juce::Point<float> position,
                                     juce::Point<float> downPosition, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, downPosition, now, clicks, false);
}

/** The first button anywhere below root whose text is text, or nullptr. */
inline juce::Button* findButton(juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            if (button->getButtonText() == text)
                return button;
        if (auto* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}

/** The editor's bounds of a component nested anywhere inside it. */
inline juce::Rectangle<int> boundsInEditor(juce::Component& editor, juce::Component& child)
{
    return editor.getLocalArea(&child, child.getLocalBounds());
}
} // namespace velq::test
