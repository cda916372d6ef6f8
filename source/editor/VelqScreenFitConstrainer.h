#pragma once

#include "EditorSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the editor on its size line and stops it growing past the bottom of the usable
    area of the display it is on (it never shrinks a window to fit). */
class VelqScreenFitConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit VelqScreenFitConstrainer(juce::Component& editorToFit);

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop,
                     bool isStretchingLeft, bool isStretchingBottom,
                     bool isStretchingRight) override;

protected:
    /** Whether the editor sits in a window on the desktop (else only the limits apply). */
    virtual bool isOnDesktop() const;
    virtual std::vector<velq::editor::size::DisplayArea> displayAreas() const;

private:
    juce::Rectangle<int> editorAreaOnScreen() const;

    juce::Component* editor;
};
