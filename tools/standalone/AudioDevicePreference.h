#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace velq::standalone
{
/** On a first start (no audio setup saved yet) JUCE opens the first device type that has
    devices, which on Linux is ALSA even while a JACK server (or PipeWire's JACK) runs and
    owns the interface. This switches to JACK when its server answers; a saved choice from
    the audio settings always stands. Returns true when it switched. */
bool preferJackWhenItRuns(juce::AudioDeviceManager& devices, bool hasSavedSetup);
} // namespace velq::standalone
