#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Boolean component properties that choose how VelqHardwareLookAndFeel draws a control.
// When a component carries several, each drawing routine's own order decides.
namespace velq::ui::flags
{

inline const juce::Identifier flatBar{"velqFlatBar"};
inline const juce::Identifier dropdown{"velqDropdown"};
inline const juce::Identifier pushButton{"velqPushButton"};
inline const juce::Identifier satTypeSelector{"velqSatTypeSelector"};
inline const juce::Identifier switchHalf{"velqSwitchHalf"};
inline const juce::Identifier largeCreamKnob{"velqLargeCreamKnob"};
inline const juce::Identifier smallCreamKnob{"velqSmallCreamKnob"};
inline const juce::Identifier knobCombo{"velqKnobCombo"};
inline const juce::Identifier topInputKnob{"velqTopInputKnob"};
// Draws the control as if the mouse were over it (used to preview the hover look).
inline const juce::Identifier previewHot{"velqPreviewHot"};

// A missing property counts as an absent flag.
inline bool hasFlag(const juce::Component& component, const juce::Identifier& flag)
{
    return static_cast<bool>(component.getProperties()[flag]);
}

} // namespace velq::ui::flags
