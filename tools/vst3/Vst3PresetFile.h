#pragma once

#include <juce_core/juce_core.h>

/** Steinberg's VST3 preset file (".vstpreset"), as its documentation lays it out: the
    header ("VST3", format version 1, the class ID as 32 hexadecimal characters, the
    position of the chunk list), the chunks, then the chunk list ("List", the number of
    entries, and each entry's identifier, position and size). All numbers little-endian. */
namespace velq::vst3
{
inline constexpr const char* presetFileExtension = ".vstpreset";

/** A preset file holding one component state ("Comp"), for the plug-in class classId
    (32 hexadecimal characters, as the plug-in's factory reports them). A host restores it
    through the component's setState, as it restores a project. */
juce::MemoryBlock presetFile(const juce::String& classId, const juce::MemoryBlock& componentState);
} // namespace velq::vst3
