#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace velq::standalone
{
/** In a program linked with RealtimeSanitizer (the test builds' twin of the Standalone, see
    cmake/VelqRealtimeSanitizer.cmake) the whole audio callback becomes a real-time context:
    JUCE's device manager, the plug-in holder and player, the processor. It adds a checking
    twin of the open device's type (same devices, callbacks wrapped) and reopens the same
    setup through it. Elsewhere it does nothing and returns false. */
bool checkAudioCallbacksInRealtimeContext(juce::AudioDeviceManager& devices);
} // namespace velq::standalone
