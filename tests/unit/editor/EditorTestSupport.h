#pragma once

#include "editor/VelqAudioProcessorEditor.h"
#include "support/MessagePump.h"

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

    /** The editor in a window of its own (needs a display); check isShowing(). */
    VelqAudioProcessorEditor& openOnScreen()
    {
        auto& window = open();
        window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible(true);
        window.toFront(true);
        pumpMessages(300);
        return window;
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

/** Asks for the keyboard focus until the window manager hands it over; false if it never
    does. */
inline bool giveKeyboardFocus(juce::Component& control)
{
    for (int attempt = 0; attempt < 10 && !control.hasKeyboardFocus(false); ++attempt)
    {
        control.grabKeyboardFocus();
        pumpMessages(50);
    }
    return control.hasKeyboardFocus(false);
}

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
