/*
 * Wraps a JUCE device type, its devices and their callbacks so that each audio block is processed
 * inside a ScopedRealtimeContext. The device manager talks to the wrapping type, which creates
 * wrapping devices; on start, such a device gives the real one a callback wrapper. Control calls
 * thus travel down to the real device, and audio blocks travel back up through the wrapper to the
 * manager's callback. The type and device wrappers own what they wrap, while the callback wrapper
 * only holds references. The new type has to be scanned and added to the manager before it is
 * selected by name.
 */
#include "RealtimeCheckedAudioDevices.h"

#include "diagnostics/RealtimeContext.h"

namespace velq::standalone
{
namespace
{
// Keeps the two types apart in the manager, which selects types by name: "ALSA" becomes "ALSA
// (real-time checked)".
const juce::String checkedSuffix{" (real-time checked)"};

/** Runs the device manager's callback inside a real-time context. */
class RealtimeContextCallback final : public juce::AudioIODeviceCallback
{
public:
    RealtimeContextCallback(juce::AudioIODevice& deviceIn, juce::AudioIODeviceCallback& innerIn)
        : device(deviceIn), inner(innerIn)
    {
    }

    void
    audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                     float* const* outputs, int numOutputs, int numSamples,
                                     const juce::AudioIODeviceCallbackContext& context) override
    {
        // Lasts until the inner callback has returned. The start, stop and error notifications
        // below are forwarded without a context.
        const ScopedRealtimeContext realtime;
        inner.audioDeviceIOCallbackWithContext(inputs, numInputs, outputs, numOutputs, numSamples,
                                               context);
    }

    void audioDeviceAboutToStart(juce::AudioIODevice*) override
    {
        // Passes on the wrapping device, not the one that called, so the manager's callback sees
        // the same object that the manager created and opened.
        inner.audioDeviceAboutToStart(&device);
    }
    void audioDeviceStopped() override { inner.audioDeviceStopped(); }
    void audioDeviceError(const juce::String& message) override { inner.audioDeviceError(message); }

private:
    // Both are references: the device owns this wrapper and so outlives it, and the inner callback
    // must stay alive while the device plays.
    juce::AudioIODevice& device;
    juce::AudioIODeviceCallback& inner;
};

/** A device of the wrapped type; everything but the callback goes straight through. */
class RealtimeCheckedDevice final : public juce::AudioIODevice
{
public:
    // The base class is initialised before the members, so the name is read from innerIn before it
    // is moved away.
    RealtimeCheckedDevice(std::unique_ptr<juce::AudioIODevice> innerIn, const juce::String& type)
        : AudioIODevice(innerIn->getName(), type), inner(std::move(innerIn))
    {
    }
    // Closing first ends the callbacks before the members go; callback is declared after inner and
    // is therefore destroyed before it.
    ~RealtimeCheckedDevice() override { inner->close(); }

    juce::AudioIODevice& getInner() { return *inner; }

    void start(juce::AudioIODeviceCallback* callbackToUse) override
    {
        // The real device may still be calling the old wrapper, so it has to stop before the
        // wrapper is deleted. With a null callback the device simply stays stopped.
        inner->stop();
        callback.reset();
        if (callbackToUse == nullptr)
            return;
        callback = std::make_unique<RealtimeContextCallback>(*this, *callbackToUse);
        inner->start(callback.get());
    }
    // The wrapper is kept here; the next start() or the destructor releases it.
    void stop() override { inner->stop(); }

    juce::StringArray getOutputChannelNames() override { return inner->getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override { return inner->getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override
    {
        return inner->getAvailableSampleRates();
    }
    juce::Array<int> getAvailableBufferSizes() override { return inner->getAvailableBufferSizes(); }
    int getDefaultBufferSize() override { return inner->getDefaultBufferSize(); }
    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs,
                      double sampleRate, int bufferSize) override
    {
        return inner->open(inputs, outputs, sampleRate, bufferSize);
    }
    void close() override { inner->close(); }
    bool isOpen() override { return inner->isOpen(); }
    bool isPlaying() override { return inner->isPlaying(); }
    juce::String getLastError() override { return inner->getLastError(); }
    int getCurrentBufferSizeSamples() override { return inner->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override { return inner->getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return inner->getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override
    {
        return inner->getActiveOutputChannels();
    }
    juce::BigInteger getActiveInputChannels() const override
    {
        return inner->getActiveInputChannels();
    }
    int getOutputLatencyInSamples() override { return inner->getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override { return inner->getInputLatencyInSamples(); }
    int getXRunCount() const noexcept override { return inner->getXRunCount(); }

private:
    std::unique_ptr<juce::AudioIODevice> inner;
    std::unique_ptr<RealtimeContextCallback> callback;
};

/** The same devices as the wrapped type, opened as RealtimeCheckedDevice. */
class RealtimeCheckedDeviceType final : public juce::AudioIODeviceType,
                                        private juce::AudioIODeviceType::Listener
{
public:
    // As in the device, the base class reads the type name before innerIn is moved.
    explicit RealtimeCheckedDeviceType(std::unique_ptr<juce::AudioIODeviceType> innerIn)
        : AudioIODeviceType(innerIn->getTypeName() + checkedSuffix), inner(std::move(innerIn))
    {
        // Device list changes are reported by the inner type, while the manager listens to this
        // one; audioDeviceListChanged() passes them on.
        inner->addListener(this);
    }
    ~RealtimeCheckedDeviceType() override { inner->removeListener(this); }

    void scanForDevices() override { inner->scanForDevices(); }
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return inner->getDeviceNames(wantInputNames);
    }
    int getDefaultDeviceIndex(bool forInput) const override
    {
        return inner->getDefaultDeviceIndex(forInput);
    }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override
    {
        // The inner type knows only the devices it made, so a wrapper is taken off before the
        // lookup. A null pointer or another kind of device fails the cast and is passed on
        // unchanged.
        auto* checked = dynamic_cast<RealtimeCheckedDevice*>(device);
        return inner->getIndexOfDevice(checked != nullptr ? &checked->getInner() : device, asInput);
    }
    bool hasSeparateInputsAndOutputs() const override
    {
        return inner->hasSeparateInputsAndOutputs();
    }
    juce::AudioIODevice* createDevice(const juce::String& outputName,
                                      const juce::String& inputName) override
    {
        std::unique_ptr<juce::AudioIODevice> device(inner->createDevice(outputName, inputName));
        if (device == nullptr)
            return nullptr;
        // The caller takes ownership, as with any JUCE device type. The device carries the
        // suffixed type name, which matches the type the manager has selected.
        return new RealtimeCheckedDevice(std::move(device), getTypeName());
    }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    std::unique_ptr<juce::AudioIODeviceType> inner;
};

// Makes a fresh type object for the wrapper to own, since the manager keeps its own. Other names
// give null, among them one that already has the suffix, so a second call of the function below
// adds nothing.
std::unique_ptr<juce::AudioIODeviceType> createDeviceType(const juce::String& name)
{
    if (name == "JACK")
        return std::unique_ptr<juce::AudioIODeviceType>(
            juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (name == "ALSA")
        return std::unique_ptr<juce::AudioIODeviceType>(
            juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    return nullptr;
}
} // namespace

bool checkAudioCallbacksInRealtimeContext(juce::AudioDeviceManager& devices)
{
    if (!ScopedRealtimeContext::isChecked())
        return false;
    auto inner = createDeviceType(devices.getCurrentAudioDeviceType());
    if (inner == nullptr)
        return false;

    // Copied before the switch, because selecting another type replaces the manager's current
    // setup.
    const auto setup = devices.getAudioDeviceSetup();
    auto checked = std::make_unique<RealtimeCheckedDeviceType>(std::move(inner));
    checked->scanForDevices(); // the manager scans only the types it made itself
    // Taken now, as checked is empty once it has been moved into the manager.
    const auto name = checked->getTypeName();
    devices.addAudioDeviceType(std::move(checked));
    devices.setCurrentAudioDeviceType(name, true);
    // JUCE returns an error text here, so an empty string means that the setup was reopened.
    return devices.setAudioDeviceSetup(setup, true).isEmpty();
}
} // namespace velq::standalone
