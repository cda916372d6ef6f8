/*
 * Probes JACK through its device list: a type that names no output devices counts as having no
 * server.
 */
#include "AudioDevicePreference.h"

namespace velq::standalone
{
namespace
{
const juce::String jackTypeName{"JACK"};

bool jackServerAnswers(juce::AudioDeviceManager& devices)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == jackTypeName)
            return !type->getDeviceNames(false).isEmpty(); // names only while a server runs
    return false;
}
} // namespace

bool preferJackWhenItRuns(juce::AudioDeviceManager& devices, bool userChoseADevice)
{
    if (userChoseADevice || devices.getCurrentAudioDeviceType() == jackTypeName ||
        !jackServerAnswers(devices))
        return false;
    // The type is read back afterwards, so the result reports what the manager now uses, not what
    // was asked.
    devices.setCurrentAudioDeviceType(jackTypeName, false);
    return devices.getCurrentAudioDeviceType() == jackTypeName;
}
} // namespace velq::standalone
