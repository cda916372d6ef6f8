#pragma once

#include <juce_core/juce_core.h>

/** The factory presets as states a host restores (an LV2 preset, a VST3 ".vstpreset"),
    made by the build's preset generators. */
namespace velq::factorypresetstate
{
/** The state of factory preset index (in the factory table's order): VELQ's own pick of it
    on a fresh instance as a preset document (the musical parameters and
    "selectedPresetKey") in the binary envelope of a saved state. The plug-in applies such a
    state as that very pick: workflow parameters and editor properties stay as they are.
    Empty outside the table. */
juce::MemoryBlock stateFor(int index);
} // namespace velq::factorypresetstate
