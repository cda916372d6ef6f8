#include "VelqAudioProcessor.h"

#include "editor/VelqAudioProcessorEditor.h"

#include "ProcessorState.h"
#include "dsp/SampleSanitiser.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr float floatStep = 0.1f;
constexpr float msCodingScale = 0.70710677f;

void addFloat(Layout& layout, const juce::String& id, const juce::String& name, float min,
              float max, float defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, 0}, name, juce::NormalisableRange<float>(min, max, floatStep),
        defaultValue));
}

void addChoice(Layout& layout, const juce::String& id, const juce::String& name,
               const juce::StringArray& items, int defaultIndex)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{id, 0}, name, items,
                                                            defaultIndex));
}

void addBool(Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue,
             int versionHint = 0)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{id, versionHint}, name,
                                                          defaultValue));
}

bool isOn(const std::atomic<float>* raw)
{
    return raw->load(std::memory_order_relaxed) > 0.5f;
}

int choiceIndex(const std::atomic<float>* raw)
{
    return (int)raw->load(std::memory_order_relaxed); // truncation toward zero
}

int frequencyIndex(const std::atomic<float>* raw)
{
    return juce::jlimit(0, 7, choiceIndex(raw));
}

/** Oversampling choice index -> slot: "Off" (or less) is no slot, else 2x/4x/8x. */
int oversamplerSlotForChoice(int index)
{
    return index <= 0 ? -1 : juce::jmin(index - 1, 2);
}

float decibelsToGainOrZero(float decibels)
{
    return juce::Decibels::decibelsToGain(decibels, -100.0f);
}

/** A NaN or infinity from the host would poison every filter state downstream (and the
    bypass path would pass it on): treat such samples as silence. Absurdly large samples are
    limited so that no gain stage can overflow to infinity either. */
void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int ch = 0; ch < 2; ++ch)
        velq::sanitiseSamples(buffer.getWritePointer(ch), numSamples);
}

/** Float steps do not add up to exactly 0 or 1: snap the last half step so the fade
    reaches silence exactly where the chunk was cut. */
float snapFadeGain(float gain, float step)
{
    if (gain < 0.5f * step)
        return 0.0f;
    if (gain > 1.0f - 0.5f * step)
        return 1.0f;
    return gain;
}

} // namespace

//==============================================================================
bool VelqAudioProcessor::Configuration::equalsIgnoringSlot(const Configuration& o) const
{
    return eqMode == o.eqMode && satMode == o.satMode && eqBypass == o.eqBypass &&
           satBypass == o.satBypass && vintage == o.vintage && satType == o.satType &&
           lowFreqIndex == o.lowFreqIndex && highFreqIndex == o.highFreqIndex;
}

bool VelqAudioProcessor::Configuration::operator==(const Configuration& o) const
{
    return equalsIgnoringSlot(o) && oversamplerSlot == o.oversamplerSlot;
}

//==============================================================================
VelqAudioProcessor::VelqAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    cacheRawParameters();
    startTimer(latencyTimerMs);
}

VelqAudioProcessor::~VelqAudioProcessor()
{
    stopTimer();
}

Layout VelqAudioProcessor::createParameterLayout()
{
    using namespace velq;
    const juce::StringArray modes{"L/R", "M/S"};
    const juce::StringArray oversampling{"Off", "2x", "4x", "8x"};

    Layout layout;
    addChoice(layout, ids::eqMode, "EQ Mode", modes, 0);
    addChoice(layout, ids::satMode, "Sat Mode", modes, 0);
    addChoice(layout, ids::osRealtime, "Realtime OS", oversampling, 1);
    addChoice(layout, ids::osRender, "Render OS", oversampling, 2);
    addFloat(layout, ids::inputTrim, "Input", -12.0f, 12.0f, 0.0f);
    addBool(layout, ids::autoGain, "Autogain", true);
    addBool(layout, ids::eqBypass, "EQ In", false, 1);
    addBool(layout, ids::satBypass, "Sat In", false, 1);
    addBool(layout, ids::eqLink, "EQ Link", true);
    addBool(layout, ids::satLink, "Sat Link", true);
    addBool(layout, ids::bypass, "Bypass", false);
    addBool(layout, ids::vintage, "Vintage", false);

    for (int side = 0; side < numSides; ++side)
    {
        const juce::String label = ids::sideLabels[(size_t)side];
        auto id = [side](const char* base) { return ids::side(side, base); };
        addFloat(layout, id(ids::lowGain), label + " LF", -6.0f, 6.0f, 0.0f);
        addChoice(layout, id(ids::lowFreq), label + " LF Freq", ui::lowFreqLabels,
                  defaultLowFreqIndex);
        addFloat(layout, id(ids::highGain), label + " HF", -6.0f, 6.0f, 0.0f);
        addChoice(layout, id(ids::highFreq), label + " HF Freq", ui::highFreqLabels,
                  defaultHighFreqIndex);
        addFloat(layout, id(ids::drive), label + " Drive", 0.0f, 18.0f, 0.0f);
        addChoice(layout, id(ids::satType), label + " Type", {"Cream", "Grit"}, 0);
        addFloat(layout, id(ids::mix), label + " Mix", 0.0f, 100.0f, 100.0f);
        addFloat(layout, id(ids::outputTrim), label + " Output", -16.0f, 16.0f, 0.0f);
    }
    return layout;
}

void VelqAudioProcessor::cacheRawParameters()
{
    using namespace velq;
    auto get = [this](const juce::String& id)
    {
        auto* value = apvts.getRawParameterValue(id);
        jassert(value != nullptr);
        return value;
    };
    for (int s = 0; s < numSides; ++s)
    {
        auto side = [s](const char* base) { return ids::side(s, base); };
        raw.lowGain[(size_t)s] = get(side(ids::lowGain));
        raw.highGain[(size_t)s] = get(side(ids::highGain));
        raw.lowFreq[(size_t)s] = get(side(ids::lowFreq));
        raw.highFreq[(size_t)s] = get(side(ids::highFreq));
        raw.drive[(size_t)s] = get(side(ids::drive));
        raw.satType[(size_t)s] = get(side(ids::satType));
        raw.mix[(size_t)s] = get(side(ids::mix));
        raw.outputTrim[(size_t)s] = get(side(ids::outputTrim));
    }
    raw.eqMode = get(ids::eqMode);
    raw.satMode = get(ids::satMode);
    raw.osRealtime = get(ids::osRealtime);
    raw.osRender = get(ids::osRender);
    raw.inputTrim = get(ids::inputTrim);
    raw.autoGain = get(ids::autoGain);
    raw.eqBypass = get(ids::eqBypass);
    raw.satBypass = get(ids::satBypass);
    raw.eqLink = get(ids::eqLink);
    raw.satLink = get(ids::satLink);
    raw.bypass = get(ids::bypass);
    raw.vintage = get(ids::vintage);
}

//==============================================================================
bool VelqAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.getMainInputChannelSet() == stereo &&
           layouts.getMainOutputChannelSet() == stereo;
}

juce::AudioProcessorEditor* VelqAudioProcessor::createEditor()
{
    return new VelqAudioProcessorEditor(*this);
}

juce::AudioProcessorParameter* VelqAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter(velq::ids::bypass);
}

void VelqAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    velq::state::write(apvts, destination);
}

void VelqAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    velq::state::read(apvts, data, sizeInBytes);
}

void VelqAudioProcessor::timerCallback()
{
    if (latencyChanged.exchange(false))
        setLatencySamples(reportedLatency.load());
}

//==============================================================================
VelqAudioProcessor::Configuration VelqAudioProcessor::readWantedConfiguration() const
{
    Configuration wanted;
    wanted.eqMode = choiceIndex(raw.eqMode);
    wanted.satMode = choiceIndex(raw.satMode);
    wanted.eqBypass = isOn(raw.eqBypass);
    wanted.satBypass = isOn(raw.satBypass);
    wanted.vintage = isOn(raw.vintage);

    const bool eqLinked = isOn(raw.eqLink);
    for (size_t s = 0; s < 2; ++s)
    {
        const auto frequencySource = (eqLinked && s == 1) ? 0 : s;
        wanted.satType[s] = choiceIndex(raw.satType[s]);
        wanted.lowFreqIndex[s] = frequencyIndex(raw.lowFreq[frequencySource]);
        wanted.highFreqIndex[s] = frequencyIndex(raw.highFreq[frequencySource]);
    }

    const auto* osChoice = isNonRealtime() ? raw.osRender : raw.osRealtime;
    wanted.oversamplerSlot = oversamplerSlotForChoice(choiceIndex(osChoice));
    return wanted;
}

int VelqAudioProcessor::latencyForSlot(int slot) const
{
    if (slot < 0 || slot >= numOversamplers || oversamplers[(size_t)slot] == nullptr)
        return 0;
    return (int)std::lround(oversamplers[(size_t)slot]->getLatencyInSamples());
}

void VelqAudioProcessor::checkLatency()
{
    const auto latency = latencyForSlot(applied.oversamplerSlot);
    if (latency != reportedLatency.load())
    {
        reportedLatency.store(latency);
        latencyChanged.store(true);
    }
}

//==============================================================================
void VelqAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    hostSampleRate = sampleRate;
    processingRate = sampleRate;
    maximumChunkLength = juce::jmax(1, maximumBlockSize);

    for (auto& side : sideFilters)
        side.eq.reset();
    resetSaturationState();

    bypassDryBuffer.setSize(2, maximumChunkLength);

    for (auto& delay : dryDelayLines)
    {
        delay.prepare({sampleRate, (juce::uint32)maximumChunkLength, 1});
        delay.setMaximumDelayInSamples(maxDryDelaySamples);
        delay.reset();
    }

    resetSmoothers(sampleRate);

    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
    {
        oversamplers[slot] = std::make_unique<juce::dsp::Oversampling<float>>(
            2, slot + 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversamplers[slot]->initProcessing((size_t)maximumChunkLength);
        oversamplers[slot]->reset();
    }

    applied = readWantedConfiguration();
    fadeState = FadeState::steady;
    fadeGain = 1.0f;
    fadeStep = (float)(1.0 / juce::jmax(1.0, fadeSeconds * sampleRate));

    updateFilters();
    updateSaturationToneFilters();
    applyOversamplingFactorChange(applied.oversamplerSlot, sampleRate, false);

    const auto latency = latencyForSlot(applied.oversamplerSlot);
    reportedLatency.store(latency);
    latencyChanged.store(false);
    setLatencySamples(latency);

    resetMeters();
    resetSaturationState();
}

void VelqAudioProcessor::resetSmoothers(double sampleRate)
{
    const bool autoGainOn = isOn(raw.autoGain);
    inputTrimGain.reset(sampleRate, smoothingSeconds);
    inputTrimGain.setCurrentAndTargetValue(1.0f);
    bypassMix.reset(sampleRate, smoothingSeconds);
    bypassMix.setCurrentAndTargetValue(0.0f);

    for (auto& side : sideFilters)
    {
        side.eq.prepare(sampleRate, smoothingSeconds);
        side.saturation.prepare(sampleRate, smoothingSeconds, autoGainOn);
    }
}

//==============================================================================
void VelqAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();
    if (audioStatistics.userCount.load(std::memory_order_relaxed) != 0)
    {
        audioStatistics.blocksSeen.fetch_add(1, std::memory_order_relaxed);
        audioStatistics.samplesSeen.fetch_add(numSamples, std::memory_order_relaxed);
    }

    juce::ScopedNoDenormals noDenormals;

    if (!buffer.hasBeenCleared())
        for (auto ch = getTotalNumInputChannels();
             ch < juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear(ch, 0, numSamples);

    // Before the first prepare there is nothing sized to process with.
    if (buffer.getNumChannels() < 2 || oversamplers[0] == nullptr)
        return;

    replaceNonFiniteSamples(buffer, numSamples);
    beginMeterBlock(numSamples);

    for (int start = 0; start < numSamples;)
        start += processChunk(buffer, start, juce::jmin(numSamples - start, maximumChunkLength));
}

int VelqAudioProcessor::processChunk(juce::AudioBuffer<float>& buffer, int start, int length)
{
    processingRate = hostSampleRate;
    checkLatency();

    if (updateBypassTarget())
    {
        captureDryPath(buffer, start, length);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, start, bypassDryBuffer, ch, 0, length);
        for (int ch = 0; ch < 2; ++ch)
            feedMeter(ch, bypassDryBuffer.getReadPointer(ch), length, hostSampleRate, true);
        return length;
    }

    length = advanceReconfigurationFade(length);
    captureDryPath(buffer, start, length);

    updateFilters();
    applyInputTrim(buffer, start, length);
    if (!applied.eqBypass)
        runEq(buffer, start, length);
    runSaturation(buffer, start, length);

    applyReconfigurationFade(buffer, start, length);
    applyBypassCrossfade(buffer, start, length);
    return length;
}

bool VelqAudioProcessor::updateBypassTarget()
{
    const bool bypassOn = isOn(raw.bypass);
    metersSilent = bypassOn;
    const auto target = bypassOn ? 1.0f : 0.0f;
    if (target != bypassMix.getTargetValue())
        bypassMix.setTargetValue(target);
    return bypassOn && !bypassMix.isSmoothing() && bypassMix.getCurrentValue() >= 1.0f;
}

int VelqAudioProcessor::advanceReconfigurationFade(int chunkLength)
{
    const auto wanted = readWantedConfiguration();

    if (fadeState == FadeState::steady && wanted != applied)
        fadeState = FadeState::fadingOut;

    // Changes made while fading in are taken up once the fade-in is complete.
    if (fadeState == FadeState::fadingIn && fadeGain >= 1.0f)
        fadeState = wanted != applied ? FadeState::fadingOut : FadeState::steady;

    if (fadeState == FadeState::fadingOut)
    {
        if (fadeGain > 0.0f)
        {
            // End the chunk exactly where the fade reaches silence (the last half step snaps).
            const auto samplesToSilence = (int)std::ceil(fadeGain / fadeStep - 0.5f);
            return juce::jmin(chunkLength, juce::jmax(1, samplesToSilence));
        }
        applyReconfiguration(wanted);
        fadeState = FadeState::fadingIn;
    }
    return chunkLength;
}

void VelqAudioProcessor::applyReconfiguration(const Configuration& wanted)
{
    const bool slotChanged = wanted.oversamplerSlot != applied.oversamplerSlot;
    applied = wanted;
    if (slotChanged)
    {
        applyOversamplingFactorChange(applied.oversamplerSlot, hostSampleRate, true);
        checkLatency();
    }
    for (auto& side : sideFilters)
        side.eq.reset();
    resetSaturationState();
    toneCacheRate = 0.0;
    toneCacheVintage = -1;
    updateFilters();
}

void VelqAudioProcessor::captureDryPath(const juce::AudioBuffer<float>& buffer, int start,
                                        int length)
{
    const auto latency =
        juce::jmin(reportedLatency.load(std::memory_order_relaxed), maxDryDelaySamples);
    for (int ch = 0; ch < 2; ++ch)
    {
        bypassDryBuffer.copyFrom(ch, 0, buffer, ch, start, length);
        if (latency <= 0)
            continue;
        auto& delay = dryDelayLines[(size_t)ch];
        delay.setDelay((float)latency);
        auto* dry = bypassDryBuffer.getWritePointer(ch);
        for (int i = 0; i < length; ++i)
        {
            delay.pushSample(0, dry[i]);
            dry[i] = delay.popSample(0);
        }
    }
}

void VelqAudioProcessor::applyInputTrim(juce::AudioBuffer<float>& buffer, int start, int length)
{
    const auto target = decibelsToGainOrZero(raw.inputTrim->load(std::memory_order_relaxed));
    if (target != inputTrimGain.getTargetValue())
        inputTrimGain.setTargetValue(target);

    auto* left = buffer.getWritePointer(0, start);
    auto* right = buffer.getWritePointer(1, start);
    for (int i = 0; i < length; ++i)
    {
        const auto gain = inputTrimGain.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }
}

static void encodeMidSide(float* left, float* right, int length)
{
    for (int i = 0; i < length; ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        left[i] = (l + r) * msCodingScale;
        right[i] = (l - r) * msCodingScale;
    }
}

void VelqAudioProcessor::runEq(juce::AudioBuffer<float>& buffer, int start, int length)
{
    auto* left = buffer.getWritePointer(0, start);
    auto* right = buffer.getWritePointer(1, start);
    const bool midSide = applied.eqMode == 1;
    if (midSide)
        encodeMidSide(left, right, length);
    processEq(left, length, 0);
    processEq(right, length, 1);
    if (midSide)
        encodeMidSide(left, right, length); // the same matrix decodes
}

void VelqAudioProcessor::runSaturation(juce::AudioBuffer<float>& buffer, int start, int length)
{
    float* channels[] = {buffer.getWritePointer(0, start), buffer.getWritePointer(1, start)};
    const auto slot = applied.oversamplerSlot;
    if (slot < 0)
    {
        processSaturationStage(channels[0], channels[1], length);
        return;
    }

    auto& oversampler = *oversamplers[(size_t)slot];
    juce::dsp::AudioBlock<float> block(channels, 2, (size_t)length);
    auto upsampled = oversampler.processSamplesUp(block);
    processingRate = hostSampleRate * oversamplingFactor(slot);
    processSaturationStage(upsampled.getChannelPointer(0), upsampled.getChannelPointer(1),
                           (int)upsampled.getNumSamples());
    oversampler.processSamplesDown(block);
    processingRate = hostSampleRate;
}

void VelqAudioProcessor::applyReconfigurationFade(juce::AudioBuffer<float>& buffer, int start,
                                                  int length)
{
    if (fadeState == FadeState::steady && fadeGain >= 1.0f)
        return;

    const auto step = fadeState == FadeState::fadingOut ? -fadeStep : fadeStep;
    auto* left = buffer.getWritePointer(0, start);
    auto* right = buffer.getWritePointer(1, start);
    for (int i = 0; i < length; ++i)
    {
        fadeGain = snapFadeGain(fadeGain + step, fadeStep);
        const auto gain = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * fadeGain);
        left[i] *= gain;
        right[i] *= gain;
    }
}

void VelqAudioProcessor::applyBypassCrossfade(juce::AudioBuffer<float>& buffer, int start,
                                              int length)
{
    if (bypassMix.getTargetValue() < 1.0f && !bypassMix.isSmoothing() &&
        bypassMix.getCurrentValue() <= 0.0f)
        return;

    auto* left = buffer.getWritePointer(0, start);
    auto* right = buffer.getWritePointer(1, start);
    const auto* dryLeft = bypassDryBuffer.getReadPointer(0);
    const auto* dryRight = bypassDryBuffer.getReadPointer(1);
    // Weighted sum rather than p + (d - p) * mix: at mix 1 it yields the dry sample
    // exactly, so a bypass is bit-identical from the end of its ramp on.
    for (int i = 0; i < length; ++i)
    {
        const auto mix = bypassMix.getNextValue();
        left[i] = left[i] * (1.0f - mix) + dryLeft[i] * mix;
        right[i] = right[i] * (1.0f - mix) + dryRight[i] * mix;
    }
}

//==============================================================================
// Signal processing of the EQ and the saturation stage.

void VelqAudioProcessor::updateFilters()
{
    const bool linked = isOn(raw.eqLink);
    for (size_t s = 0; s < sideFilters.size(); ++s)
    {
        const auto source = (linked && s == 1) ? 0 : s;
        sideFilters[s].eq.setTargets(
            raw.lowGain[source]->load(std::memory_order_relaxed),
            raw.highGain[source]->load(std::memory_order_relaxed),
            (double)velq::lowShelfFrequenciesHz[(size_t)applied.lowFreqIndex[s]],
            (double)velq::highShelfFrequenciesHz[(size_t)applied.highFreqIndex[s]], processingRate);
    }
}

void VelqAudioProcessor::processEq(float* samples, int numSamples, int side)
{
    if (numSamples > 0)
        sideFilters[(size_t)side].eq.process(samples, numSamples);
}

void VelqAudioProcessor::processSaturationStage(float* left, float* right, int numSamples)
{
    updateSaturationToneFilters();
    if (applied.satBypass)
    {
        feedMeter(0, left, numSamples, processingRate, metersSilent);
        feedMeter(1, right, numSamples, processingRate, metersSilent);
        return;
    }

    const bool midSide = applied.satMode == 1;
    if (midSide)
        encodeMidSide(left, right, numSamples);
    setSideTargets(0);
    setSideTargets(1);
    // Both sides run together: the models process the two channels in one register.
    velq::SaturationSide::processPair(sideFilters[0].saturation, sideFilters[1].saturation, left,
                                      right, numSamples);
    feedMeter(0, left, numSamples, processingRate, metersSilent);
    feedMeter(1, right, numSamples, processingRate, metersSilent);
    if (midSide)
        encodeMidSide(left, right, numSamples); // the same matrix decodes
}

velq::SaturationSettings VelqAudioProcessor::readSaturationSettings(int side) const
{
    const auto source = (size_t)((side == 1 && isOn(raw.satLink)) ? 0 : side);
    return {raw.drive[source]->load(std::memory_order_relaxed),
            raw.mix[source]->load(std::memory_order_relaxed),
            raw.outputTrim[source]->load(std::memory_order_relaxed), isOn(raw.autoGain)};
}

void VelqAudioProcessor::setSideTargets(int side)
{
    auto& saturation = sideFilters[(size_t)side].saturation;
    saturation.setCharacter(applied.satType[(size_t)side] == 1 ? velq::SaturationCharacter::grit
                                                               : velq::SaturationCharacter::cream);
    saturation.setTargets(readSaturationSettings(side));
}

void VelqAudioProcessor::updateSaturationToneFilters()
{
    const int vintageFlag = applied.vintage ? 1 : 0;
    if (processingRate == toneCacheRate && vintageFlag == toneCacheVintage)
        return;
    toneCacheRate = processingRate;
    toneCacheVintage = vintageFlag;
    for (auto& side : sideFilters)
        side.saturation.designFilters(processingRate, applied.vintage);
}

void VelqAudioProcessor::applyOversamplingFactorChange(int slot, double sampleRate, bool reset)
{
    const auto steps = (int)std::floor(sampleRate * oversamplingFactor(slot) * smoothingSeconds);
    for (auto& side : sideFilters)
        side.saturation.retime(steps);

    if (!reset)
        return;
    if (slot >= 0 && oversamplers[(size_t)slot] != nullptr)
        oversamplers[(size_t)slot]->reset();
    resetSaturationState();
    for (auto& delay : dryDelayLines)
        delay.reset();
}

void VelqAudioProcessor::resetSaturationState()
{
    for (auto& side : sideFilters)
        side.saturation.reset();
}

//==============================================================================
// Metering.

void VelqAudioProcessor::resetMeters()
{
    for (auto& meter : meters)
        meter.reset(hostSampleRate, maximumChunkLength);
}

void VelqAudioProcessor::beginMeterBlock(int numSamples)
{
    const bool offline = isNonRealtime();
    for (auto& meter : meters)
        meter.beginHostBlock(numSamples, hostSampleRate, offline);
}

void VelqAudioProcessor::feedMeter(int channel, const float* samples, int numSamples, double rate,
                                   bool silent)
{
    meters[(size_t)channel].feed(samples, numSamples, rate, silent);
}

float VelqAudioProcessor::getMeterLevel(int channel) const
{
    return meters[channel > 0 ? 1 : 0].read();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelqAudioProcessor();
}
