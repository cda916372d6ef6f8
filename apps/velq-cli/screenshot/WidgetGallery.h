#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velq::cli
{

// Every widget look in each of its states, labelled, on one picture, so the look can be
// reviewed without a host or a display. `scale` multiplies the pixel size.
juce::Image renderWidgetGallery(float scale);

} // namespace velq::cli
