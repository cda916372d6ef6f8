/*
 * Runs preferJackWhenItRuns on a real juce::AudioDeviceManager and checks when it moves from ALSA
 * to JACK. The fake device types differ only in their name and device list, and an empty list
 * stands for a JACK server that is not running. Each case builds a fresh manager, registers ALSA
 * before JACK and initialises it before the call, so the call starts from an ALSA device that is
 * already open.
 */
#include "standalone/AudioDevicePreference.h"

#include <gtest/gtest.h>

// JUCE's own device manager choosing between stand-ins for the ALSA and JACK device types:
// this machine has no sound card, so the real ALSA type has no devices and JUCE would take
// JACK anyway (tests/e2e/standalone covers the real JACK server).

namespace
{
// Opens without hardware and gives fixed answers: one sample rate, one buffer size and two
// channels each way. start() ignores its callback, so no audio runs in these tests.
class StandInDevice final : public juce::AudioIODevice
{
public:
    StandInDevice(const juce::String& name, const juce::String& type) : AudioIODevice(name, type) {}
    juce::StringArray getOutputChannelNames() override { return {"1", "2"}; }
    juce::StringArray getInputChannelNames() override { return {"1", "2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        // The flag is the device's only state; isOpen() and isPlaying() both report it. The empty
        // string returned next means success to JUCE.
        isOpened = true;
        return {};
    }
    void close() override { isOpened = false; }
    bool isOpen() override { return isOpened; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return isOpened; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    // A bit mask: 3 is binary 11, so channels 0 and 1 are active, matching the two channel names.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool isOpened = false;
};

class StandInDeviceType final : public juce::AudioIODeviceType
{
public:
    StandInDeviceType(const juce::String& name, juce::StringArray deviceNames)
        : AudioIODeviceType(name), devices(std::move(deviceNames))
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return devices; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        // Gives -1 for no device, and also for a name that is not in the list.
        return device != nullptr ? devices.indexOf(device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& output, const juce::String&) override
    {
        // The caller owns the new device. With an empty list each name gives nullptr, so an absent
        // JACK server can't be opened by mistake.
        return devices.contains(output) ? new StandInDevice(output, getTypeName()) : nullptr;
    }

private:
    juce::StringArray devices;
};

struct PreferenceCase
{
    bool jackServerRuns;
    bool userChoseADevice;
    bool switches;
    // The type expected to be current after the call; it stays ALSA where no switch is expected.
    const char* openType;
};
} // namespace

TEST(StandaloneAudioDevicePreference, JackWhenItsServerRunsUnlessTheUserChose)
{
    // The device manager relies on JUCE's message system, so this must outlive the managers made
    // in the loop.
    juce::ScopedJuceInitialiser_GUI juce;
    const PreferenceCase cases[] = {
        {true, false, true, "JACK"},
        {false, false, false, "ALSA"},
        {true, true, false, "ALSA"},
    };
    for (const auto& c : cases)
    {
        juce::AudioDeviceManager devices;
        // As on Linux: ALSA first, JACK second; JACK lists devices only while its server runs.
        devices.addAudioDeviceType(
            std::make_unique<StandInDeviceType>("ALSA", juce::StringArray{"Default ALSA Output"}));
        devices.addAudioDeviceType(std::make_unique<StandInDeviceType>(
            "JACK", c.jackServerRuns ? juce::StringArray{"system"} : juce::StringArray{}));
        // Two inputs, two outputs, no saved state, and fallback to a default device allowed; an
        // empty result means no error.
        ASSERT_TRUE(devices.initialise(2, 2, nullptr, true).isEmpty());
        ASSERT_EQ(devices.getCurrentAudioDeviceType(), "ALSA"); // JUCE's own first pick

        const auto trace = juce::String("server ") + (c.jackServerRuns ? "runs" : "absent") +
                           (c.userChoseADevice ? ", user chose" : "");
        EXPECT_EQ(velq::standalone::preferJackWhenItRuns(devices, c.userChoseADevice), c.switches)
            << trace;
        EXPECT_EQ(devices.getCurrentAudioDeviceType(), c.openType) << trace;
        ASSERT_NE(devices.getCurrentAudioDevice(), nullptr) << trace;
        // A type name alone would not show that a device was reopened after the switch.
        EXPECT_TRUE(devices.getCurrentAudioDevice()->isOpen()) << trace;
        // Not recorded as the user's choice: the next start decides again.
        EXPECT_EQ(devices.createStateXml(), nullptr) << trace;
    }
}
