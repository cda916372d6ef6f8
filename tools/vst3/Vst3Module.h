#pragma once

#include <juce_core/juce_core.h>

namespace velq::vst3
{
/** What a built VST3 module tells a host about its audio effect, read from the module's
    own factory: the vendor and plug-in names hosts file its presets under, and the class ID
    a preset file must carry. */
struct Vst3ModuleInfo
{
    juce::String vendor, name;
    juce::String classId; // 32 hexadecimal characters, as preset files write it
};

/** Loads the module (the .so inside the bundle) as a host does, reads its factory and
    unloads it. Fails with a reason when the module does not load or has no audio effect. */
juce::Result readModuleInfo(const juce::File& module, Vst3ModuleInfo& info);
} // namespace velq::vst3
