#pragma once

#include "editor/EditorSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The design canvas: the editor is laid out once in these units and scaled uniformly. */
namespace velq::editor::layout
{
using size::designHeight;
using size::designWidth;

inline const juce::Rectangle<int> topBar{18, 14, 829, 48};
inline const juce::Rectangle<int> secondBar{18, 74, 829, 44};
inline constexpr float barCornerRadius = 8.0f;
inline const juce::Rectangle<int> productNameArea{36, 14, 811, 48};
inline const juce::Rectangle<int> rack{18, 131, 829, 725};
inline const juce::Rectangle<int> aboutPanel{0, 0, designWidth, designHeight};

// Top bar.
inline const juce::Rectangle<int> prevPresetButton{146, 22, 30, 32};
inline const juce::Rectangle<int> presetButton{180, 22, 200, 32};
inline const juce::Rectangle<int> nextPresetButton{384, 22, 30, 32};
inline const juce::Rectangle<int> savePresetButton{418, 22, 56, 32};
inline const juce::Rectangle<int> bypassButton{681, 22, 80, 32};
inline const juce::Rectangle<int> aboutButton{769, 22, 68, 32};

// Second bar row.
inline constexpr int rowX = 28, rowY = 81, rowWidth = 809, rowHeight = 30;
inline constexpr int gapInsideGroup = 4;

// Rack children, in rack coordinates; index 0 is side "a" (L/M), 1 side "b" (R/S). The side
// knobs' rectangles are part of their description in SideControls.h.
inline const juce::Rectangle<int> vuMeters[2]{{381, 40, 286, 286}, {576, 40, 286, 286}};
inline const juce::Rectangle<int> vintageButton{451, 273, 144, 44};
inline const juce::Rectangle<int> satTypeButton{647, 267, 144, 56};

/** A component of the second bar and the width it would like. */
struct Part
{
    juce::Component* component = nullptr;
    int preferredWidth = 0;
};
using Group = std::vector<Part>;

/** Places groups in a row from x over width: parts of a group are 4 apart, the spare width
    is shared out between the groups (earlier gaps take the remainder), and when the
    preferred widths do not fit, later parts shrink to what is left. Returns the bounds in
    the order of the parts. */
std::vector<juce::Rectangle<int>> placeRow(const std::vector<Group>& groups, int x, int y,
                                           int width, int height);
} // namespace velq::editor::layout
