#pragma once

#include "vu/OpaqueCover.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The dark pill that shows a control's value or help text. It looks exactly like the
// tooltips and declares the shape it paints opaque, so a needle layer can run behind it.
class VelqReadoutBubble : public juce::Component, public velq::vu::OpaqueCover
{
public:
    VelqReadoutBubble() = default;
    ~VelqReadoutBubble() override = default;

    // Written by the editor before it repaints or shows the bubble.
    juce::String text;

    void paint(juce::Graphics&) override;
    Shape opaqueShape() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqReadoutBubble)
};
