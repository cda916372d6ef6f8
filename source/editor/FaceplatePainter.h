#pragma once

#include "editor/SideControls.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The static artwork of the rack: two section panels, knob scales and captions. */
namespace velq::editor::faceplate
{
/** Where the controls the artwork follows lie, in rack coordinates. */
struct KnobBounds
{
    /** One side's knobs, indexed by SideKnob. */
    using Side = std::array<juce::Rectangle<int>, sideKnobCount>;
    std::array<Side, 2> sides;
    std::array<juce::Rectangle<int>, 2> meters;
};

void paintFaceplate(juce::Graphics& g, int width, int height, const KnobBounds& knobs);

void paintPanel(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& sectionName);
void paintKnobScale(juce::Graphics& g, juce::Rectangle<int> knob, bool withEndLabels);
void paintSteppedScale(juce::Graphics& g, juce::Rectangle<int> knob,
                       const juce::StringArray& labels);
void paintCaptions(juce::Graphics& g, const KnobBounds& knobs);

/** Point on a knob scale: angles clockwise from 12 o'clock. */
juce::Point<float> scalePoint(juce::Point<float> centre, float radius, float degrees);
/** Angle of label i of n on a stepped scale (straight up when there are fewer than two). */
float steppedLabelAngle(int index, int count);
} // namespace velq::editor::faceplate
