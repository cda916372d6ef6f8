#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace velq::standalone
{
/** Until the user chooses a device in the audio settings, JUCE opens the first device type
    that has devices, which on Linux is ALSA even while a JACK server (or PipeWire's JACK)
    runs and owns the interface. This switches to JACK when its server answers, without
    recording it as the user's choice, so the next start looks again; a choice the user
    saved always stands. Returns true when it switched. */
bool preferJackWhenItRuns(juce::AudioDeviceManager& devices, bool userChoseADevice);
} // namespace velq::standalone
