/*
 * Runs stereo audio through an input trim, an EQ and a saturation stage that may be oversampled,
 * beside a delayed dry path used for bypassing. prepareToPlay sizes and settles every part; after
 * that each host block is cut into chunks, and each chunk reads the parameters afresh. Settings
 * that cannot be ramped are gathered in a Configuration and copied to "applied" when the
 * reconfiguration fade says so, and the stages follow that copy. The audio thread only stores a
 * changed latency, which a timer then passes to the host.
 */
#include "VelqAudioProcessor.h"

#include "editor/VelqAudioProcessorEditor.h"

#include "ProcessorState.h"
#include "dsp/chain/MidSideCoder.h"
#include "dsp/chain/SampleSanitiser.h"
#include "dsp/chain/SilenceDetector.h"

#include <cmath>

namespace
{
using velq::GlobalParameter;
using velq::SideParameter;

float decibelsToGainOrZero(float decibels)
{
    // At -100 dB and below the gain is exactly 0; -6 dB gives about 0.5.
    return juce::Decibels::decibelsToGain(decibels, -100.0f);
}

/** A NaN or infinity from the host would poison every filter state downstream (and the
    bypass path would pass it on): treat such samples as silence. Absurdly large samples are
    limited so that no gain stage can overflow to infinity either. */
void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Exactly two channels are touched, so the caller must have turned away smaller buffers first.
    for (int ch = 0; ch < 2; ++ch)
        velq::sanitiseSamples(buffer.getWritePointer(ch), numSamples);
}
} // namespace

//==============================================================================
bool VelqAudioProcessor::Configuration::equalsIgnoringSlot(const Configuration& o) const
{
    // operator== builds on this, and the reconfiguration fade starts on inequality: a new field
    // missing from both comparisons would change without ever being applied on its own.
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
    // Stopped before the members go, since timerCallback reads them.
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout VelqAudioProcessor::createParameterLayout()
{
    return velq::makeParameterLayout();
}

void VelqAudioProcessor::cacheRawParameters()
{
    raw.cache(apvts);
}

//==============================================================================
bool VelqAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    // The processing code addresses channels 0 and 1 directly, so no other layout is accepted.
    return layouts.getMainInputChannelSet() == stereo &&
           layouts.getMainOutputChannelSet() == stereo;
}

juce::AudioProcessorEditor* VelqAudioProcessor::createEditor()
{
    return new VelqAudioProcessorEditor(*this);
}

juce::AudioProcessorParameter* VelqAudioProcessor::getBypassParameter() const
{
    // In other formats the host drives the plug-in's own bypass parameter. Under LV2 none is
    // offered, and the host's bypass comes in through processBlockBypassed; isBypassRequested
    // joins the two.
    if (wrapperType == wrapperType_LV2)
        return nullptr;
    return apvts.getParameter(velq::ids::bypass);
}

void VelqAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    velq::state::write(apvts, destination);
}

void VelqAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Only a successful restore is announced; a refused block has left the parameters as they
    // were.
    if (velq::state::read(apvts, data, sizeInBytes))
        announceParameterValuesToLv2Host();
}

void VelqAudioProcessor::announceParameterValuesToLv2Host()
{
    // Other formats' wrappers would record these as edits; LV2 only sends them on.
    if (wrapperType != wrapperType_LV2)
        return;
    // Sends the current values out again without changing them.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

void VelqAudioProcessor::timerCallback()
{
    // The flag is cleared before the latency is read. A change stored in between raises the flag
    // again and is picked up at the next tick, so none is lost.
    if (latencyChanged.exchange(false))
        setLatencySamples(reportedLatency.load());
}

//==============================================================================
VelqAudioProcessor::Configuration VelqAudioProcessor::readWantedConfiguration() const
{
    Configuration wanted;
    wanted.eqMode = raw.choiceIndex(GlobalParameter::eqMode);
    wanted.satMode = raw.choiceIndex(GlobalParameter::satMode);
    wanted.eqBypass = raw.isOn(GlobalParameter::eqBypass);
    wanted.satBypass = raw.isOn(GlobalParameter::satBypass);
    wanted.vintage = raw.isOn(GlobalParameter::vintage);

    for (int s = 0; s < velq::numSides; ++s)
    {
        // Linked reads give side 1 the index of side 0 while the parameter's group is linked, so
        // toggling a link can itself count as a configuration change.
        wanted.satType[(size_t)s] = raw.linkedChoiceIndex(SideParameter::satType, s);
        wanted.lowFreqIndex[(size_t)s] =
            velq::frequencyIndex(raw.linkedChoiceIndex(SideParameter::lowFreq, s));
        wanted.highFreqIndex[(size_t)s] =
            velq::frequencyIndex(raw.linkedChoiceIndex(SideParameter::highFreq, s));
    }

    // Going between live playing and offline rendering can change the slot, which then passes
    // through the same fade as a parameter change.
    const auto osChoice = isNonRealtime() ? GlobalParameter::osRender : GlobalParameter::osRealtime;
    wanted.oversamplerSlot = velq::oversamplerSlotForChoice(raw.choiceIndex(osChoice));
    return wanted;
}

int VelqAudioProcessor::latencyForSlot(int slot) const
{
    // A negative slot means no oversampling and so no delay; a slot that has not been created also
    // counts as 0.
    if (slot < 0 || slot >= numOversamplers || oversamplers[(size_t)slot] == nullptr)
        return 0;
    return (int)std::lround(oversamplers[(size_t)slot]->getLatencyInSamples());
}

int VelqAudioProcessor::maximumLatency() const
{
    int most = 0;
    for (int slot = 0; slot < numOversamplers; ++slot)
        most = juce::jmax(most, latencyForSlot(slot));
    return most;
}

void VelqAudioProcessor::checkLatency()
{
    const auto latency = latencyForSlot(applied.oversamplerSlot);
    if (latency != reportedLatency.load())
    {
        // The value is stored before the flag, so a timer tick that sees the flag finds the new
        // latency too.
        reportedLatency.store(latency);
        latencyChanged.store(true);
    }
}

//==============================================================================
void VelqAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    hostSampleRate = sampleRate;
    // At least 1, because with a chunk length of 0 the loop in processHostBlock would never
    // advance.
    maximumChunkLength = juce::jmax(1, maximumBlockSize);

    // Every part is cleared exactly once: the EQ's prepare clears its shelves, the dry
    // path's prepare its delay lines, the oversamplers are new, and the saturation state is
    // cleared after the retiming below.
    resetSmoothers(sampleRate);
    createOversamplers();
    // The oversamplers must exist by now: maximumLatency asks each of them and counts a missing
    // one as 0, which would size the delay lines too short for a later change of slot.
    dryPath.prepare(sampleRate, maximumChunkLength, maximumLatency(), smoothingSeconds);

    // Adopted at once, without a fade, and ahead of the filter and slot calls below, which read
    // it.
    applied = readWantedConfiguration();
    reconfigurationFade.prepare(sampleRate, fadeSeconds);

    updateFilters();
    // This design is for the host rate. With oversampling on, processSaturationStage passes the
    // higher rate, misses the cache and designs the filters again.
    updateSaturationToneFilters(sampleRate);
    applyOversamplingFactorChange(applied.oversamplerSlot, sampleRate, false);
    resetSaturationState();
    startSmoothersAtTheSetValues();

    // The mode being prepared (isNonRealtime as the host set it) gives the latency now, so
    // a host that prepares before an offline render knows the render latency in time.
    const auto latency = latencyForSlot(applied.oversamplerSlot);
    reportedLatency.store(latency);
    // The latency is reported directly on the next line, so a change still waiting for the timer
    // is dropped.
    latencyChanged.store(false);
    setLatencySamples(latency);

    resetMeters();
    announceParameterValuesToLv2Host();
}

void VelqAudioProcessor::resetSmoothers(double sampleRate)
{
    const bool autoGainOn = raw.isOn(GlobalParameter::autoGain);
    inputTrimGain.reset(sampleRate, smoothingSeconds);
    // A neutral start only; startSmoothersAtTheSetValues replaces it with the real trim later in
    // prepareToPlay.
    inputTrimGain.setCurrentAndTargetValue(1.0f);

    for (auto& side : sideFilters)
    {
        side.eq.prepare(sampleRate, smoothingSeconds);
        side.saturation.prepare(sampleRate, smoothingSeconds, autoGainOn);
    }
}

void VelqAudioProcessor::startSmoothersAtTheSetValues()
{
    // Current and target are set together, so playback starts at the chosen trim instead of
    // gliding to it. The sides and the bypass below are settled for the same reason.
    inputTrimGain.setCurrentAndTargetValue(
        decibelsToGainOrZero(raw.get(GlobalParameter::inputTrim)));
    for (int side = 0; side < velq::numSides; ++side)
    {
        // Reads the saturation type from the applied configuration, which therefore has to be
        // filled in before this method runs.
        setSideTargets(side);
        sideFilters[(size_t)side].eq.settle();
        sideFilters[(size_t)side].saturation.settle();
    }
    dryPath.setBypassed(isBypassRequested());
    dryPath.settle();
}

void VelqAudioProcessor::createOversamplers()
{
    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
    {
        // Slots count from 0 but the constructor takes the slot plus 1: slot 0 is built with 1,
        // slot 1 with 2.
        oversamplers[slot] = std::make_unique<velq::Oversampler>((int)slot + 1);
        oversamplers[slot]->prepare(maximumChunkLength);
    }
}

//==============================================================================
void VelqAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock(buffer, false);
}

void VelqAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processHostBlock(buffer, true);
}

void VelqAudioProcessor::processHostBlock(juce::AudioBuffer<float>& buffer, bool bypassedByHost)
{
    // Stored before any chunk runs, so the bypass check sees the host's choice for this very
    // block.
    hostBypassed.store(bypassedByHost, std::memory_order_relaxed);
    const auto numSamples = buffer.getNumSamples();
    frameLogAudio.countBlock(numSamples);

    juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input may hold leftovers. With the stereo layout the loop
    // has no pass to make.
    if (!buffer.hasBeenCleared())
        for (auto ch = getTotalNumInputChannels();
             ch < juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear(ch, 0, numSamples);

    // Before the first prepare there is nothing sized to process with.
    if (buffer.getNumChannels() < 2 || oversamplers[0] == nullptr)
        return;

    replaceNonFiniteSamples(buffer, numSamples);
    beginMeterBlock(numSamples);

    // Advances by what processChunk reports, which the fade can make less than it was offered.
    // With 1000 samples and a maximum of 512, the chunks are 512 and 488 when none is shortened.
    for (int start = 0; start < numSamples;)
        start += processChunk(buffer, start, juce::jmin(numSamples - start, maximumChunkLength));
}

int VelqAudioProcessor::processChunk(juce::AudioBuffer<float>& buffer, int start, int length)
{
    checkLatency();

    if (updateBypassTarget())
    {
        // Fully bypassed: the aligned dry signal goes out as it is, the meters fall to rest.
        silence.process(buffer.getReadPointer(0, start), buffer.getReadPointer(1, start), length);
        // Capturing goes on during bypass, so the delay lines hold current signal when processing
        // resumes.
        captureDryPath(buffer, start, length);
        for (int ch = 0; ch < 2; ++ch)
        {
            buffer.copyFrom(ch, start, dryPath.getDry(ch), length);
            feedMeter(ch, dryPath.getDry(ch), length, hostSampleRate, true);
        }
        // Returning here leaves the configuration, filters and targets alone. A setting changed
        // during bypass is noticed by the first chunk processed afterwards.
        return length;
    }

    // Comes before the steps that use the length or the applied configuration, since it may
    // shorten the one and replace the other.
    length = advanceReconfigurationFade(length);
    const bool silentInput =
        silence.process(buffer.getReadPointer(0, start), buffer.getReadPointer(1, start), length);

    // Targets are updated before the silence check on purpose: a trim moved during silence starts
    // its ramp here, and restsInSilence then refuses the shortcut until the ramp has ended.
    updateFilters();
    updateInputTrimTarget();
    if (!applied.satBypass)
        updateSaturationTargets();

    if (silentInput && silenceShortcut.load(std::memory_order_relaxed) && restsInSilence())
        skipSilentChunk(buffer, start, length);
    else
    {
        processSignal(buffer, start, length);
        // Only a silent chunk that was computed in full can leave tails to clear; a skipped one
        // was already at rest.
        if (silentInput)
            clearDecayedTails();
    }

    // Applied before the bypass crossfade, so it acts on the processed signal alone and not on the
    // dry signal mixed in after it.
    applyReconfigurationFade(buffer, start, length);
    applyBypassCrossfade(buffer, start, length);
    for (int ch = 0; ch < 2; ++ch)
        velq::makeZerosPositive(buffer.getWritePointer(ch, start), length);
    return length;
}

void VelqAudioProcessor::processSignal(juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Must come first: the trim, EQ and saturation write into the same buffer, and a later capture
    // would no longer be dry.
    captureDryPath(buffer, start, length);
    applyInputTrim(buffer, start, length);
    if (!applied.eqBypass)
        runEq(buffer, start, length);
    // Called even when the saturation is bypassed. The oversampler still has to run so that the
    // signal's delay matches the reported latency, and the stage feeds the meters in both cases.
    runSaturation(buffer, start, length);
}

bool VelqAudioProcessor::isBypassRequested() const noexcept
{
    // VELQ's own switch and the host's bypass (LV2): either one bypasses.
    return raw.isOn(GlobalParameter::bypass) || isBypassedByHost();
}

bool VelqAudioProcessor::updateBypassTarget()
{
    const bool bypassOn = isBypassRequested();
    // The meters turn silent as soon as bypass is requested, while the audio may still be
    // crossfading. The returned flag is what tells processChunk that the dry signal has fully
    // taken over.
    metersSilent = bypassOn;
    return dryPath.setBypassed(bypassOn);
}

int VelqAudioProcessor::advanceReconfigurationFade(int chunkLength)
{
    // Read again for each chunk, so a switch set back before the change is applied compares equal
    // once more. When the change does happen, it takes the values wanted at that moment.
    const auto wanted = readWantedConfiguration();
    const auto step = reconfigurationFade.advance(wanted != applied, chunkLength);
    if (step.applyChange)
        applyReconfiguration(wanted);
    return step.length;
}

void VelqAudioProcessor::applyReconfiguration(const Configuration& wanted)
{
    // Compared before the assignment below, after which the two slots would be equal.
    const bool slotChanged = wanted.oversamplerSlot != applied.oversamplerSlot;
    applied = wanted;
    if (slotChanged)
    {
        // Also clears the chosen oversampler, the saturation and the dry path. The latency check
        // after it makes the dry capture of this same chunk use the new delay.
        applyOversamplingFactorChange(applied.oversamplerSlot, hostSampleRate, true);
        checkLatency();
    }
    for (auto& side : sideFilters)
        side.eq.reset();
    resetSaturationState();
    // The rate 0 and the flag -1 match no real request, so the next call of
    // updateSaturationToneFilters has to design the filters again.
    toneCacheRate = 0.0;
    toneCacheVintage = -1;
    updateFilters();
}

void VelqAudioProcessor::captureDryPath(const juce::AudioBuffer<float>& buffer, int start,
                                        int length)
{
    // Delaying the dry signal by the reported latency keeps it in line with the oversampled signal
    // it is crossfaded with.
    dryPath.capture(buffer.getReadPointer(0, start), buffer.getReadPointer(1, start), length,
                    reportedLatency.load(std::memory_order_relaxed));
}

void VelqAudioProcessor::updateInputTrimTarget()
{
    const auto target = decibelsToGainOrZero(raw.get(GlobalParameter::inputTrim));
    if (target != inputTrimGain.getTargetValue())
        inputTrimGain.setTargetValue(target);
}

void VelqAudioProcessor::applyInputTrim(juce::AudioBuffer<float>& buffer, int start, int length)
{
    auto* left = buffer.getWritePointer(0, start);
    auto* right = buffer.getWritePointer(1, start);
    for (int i = 0; i < length; ++i)
    {
        // Taken once per sample frame and shared by both channels. Each call moves the ramp on, so
        // one call per channel would double its speed and give left and right different gains.
        const auto gain = inputTrimGain.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }
}

void VelqAudioProcessor::runEq(juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Mode 1 switches on mid/side coding. The lambda runs one signal at a time through the filter
    // state of the side it is given.
    velq::MidSideCoder::process(
        applied.eqMode == 1, buffer.getWritePointer(0, start), buffer.getWritePointer(1, start),
        length, [this](float* samples, int n, int side) { processEq(samples, n, side); });
}

void VelqAudioProcessor::runSaturation(juce::AudioBuffer<float>& buffer, int start, int length)
{
    float* channels[] = {buffer.getWritePointer(0, start), buffer.getWritePointer(1, start)};
    const auto slot = applied.oversamplerSlot;
    // Without oversampling the stage works directly on the host buffer at the host rate.
    if (slot < 0)
    {
        processSaturationStage(channels[0], channels[1], length, hostSampleRate);
        return;
    }

    auto& oversampler = *oversamplers[(size_t)slot];
    oversampler.processUp(channels, length);
    // With a factor of 4, 512 samples at 48000 Hz reach the stage as 2048 samples at 192000 Hz.
    // The count and the rate take their factor from different calls, which must agree.
    processSaturationStage(oversampler.getUpsampled(0), oversampler.getUpsampled(1),
                           length * oversampler.getFactor(),
                           hostSampleRate * oversamplingFactor(slot));
    oversampler.processDown(channels, length);
}

void VelqAudioProcessor::applyReconfigurationFade(juce::AudioBuffer<float>& buffer, int start,
                                                  int length)
{
    reconfigurationFade.process(buffer.getWritePointer(0, start), buffer.getWritePointer(1, start),
                                length);
}

void VelqAudioProcessor::applyBypassCrossfade(juce::AudioBuffer<float>& buffer, int start,
                                              int length)
{
    dryPath.process(buffer.getWritePointer(0, start), buffer.getWritePointer(1, start), length);
}

//==============================================================================
// Signal processing of the EQ and the saturation stage.

void VelqAudioProcessor::updateFilters()
{
    for (size_t s = 0; s < sideFilters.size(); ++s)
    {
        // Gains are read live, while the frequencies come from the applied configuration, so a new
        // frequency waits for the fade.
        sideFilters[s].eq.setTargets(
            raw.getLinked(SideParameter::lowGain, (int)s),
            raw.getLinked(SideParameter::highGain, (int)s),
            (double)velq::lowShelfFrequenciesHz[(size_t)applied.lowFreqIndex[s]],
            (double)velq::highShelfFrequenciesHz[(size_t)applied.highFreqIndex[s]],
            hostSampleRate); // the EQ runs at the host rate
    }
}

void VelqAudioProcessor::processEq(float* samples, int numSamples, int side)
{
    if (numSamples > 0)
        sideFilters[(size_t)side].eq.process(samples, numSamples);
}

void VelqAudioProcessor::processSaturationStage(float* left, float* right, int numSamples,
                                                double rate)
{
    // Asked on each run because the rate follows the slot; the cache makes an unchanged request
    // cheap.
    updateSaturationToneFilters(rate);
    // The samples pass through unchanged, but the meters still read them, at the rate of this
    // stage.
    if (applied.satBypass)
    {
        feedMeter(0, left, numSamples, rate, metersSilent);
        feedMeter(1, right, numSamples, rate, metersSilent);
        return;
    }

    velq::MidSideCoder::processTogether(applied.satMode == 1, left, right, numSamples,
                                        [this, rate](float* side0, float* side1, int n)
                                        { processSides(side0, side1, n, rate); });
}

velq::SaturationSettings VelqAudioProcessor::readSaturationSettings(int side) const
{
    // The values are positional, so they must keep the field order of SaturationSettings. Auto
    // gain is one switch for both sides.
    return {raw.getLinked(SideParameter::drive, side), raw.getLinked(SideParameter::mix, side),
            raw.getLinked(SideParameter::outputTrim, side), raw.isOn(GlobalParameter::autoGain)};
}

void VelqAudioProcessor::setSideTargets(int side)
{
    auto& saturation = sideFilters[(size_t)side].saturation;
    // Type 1 selects grit and any other index cream. The type waits for the fade, while drive, mix
    // and trim follow their parameters at once.
    saturation.setCharacter(applied.satType[(size_t)side] == 1 ? velq::SaturationCharacter::grit
                                                               : velq::SaturationCharacter::cream);
    saturation.setTargets(readSaturationSettings(side));
}

void VelqAudioProcessor::updateSaturationTargets()
{
    setSideTargets(0);
    setSideTargets(1);
}

void VelqAudioProcessor::processSides(float* side0, float* side1, int numSamples, double rate)
{
    // Both sides run together: the models process the two channels in one register.
    velq::SaturationSide::processPair(sideFilters[0].saturation, sideFilters[1].saturation, side0,
                                      side1, numSamples);
    // Fed inside the coder's callback, so in mode 1 the two meters show the coded signals rather
    // than left and right.
    feedMeter(0, side0, numSamples, rate, metersSilent);
    feedMeter(1, side1, numSamples, rate, metersSilent);
}

void VelqAudioProcessor::updateSaturationToneFilters(double rate)
{
    const int vintageFlag = applied.vintage ? 1 : 0;
    // An exact comparison is enough, since an unchanged setup computes the same rate from the same
    // numbers each time.
    if (rate == toneCacheRate && vintageFlag == toneCacheVintage)
        return;
    toneCacheRate = rate;
    toneCacheVintage = vintageFlag;
    for (auto& side : sideFilters)
        side.saturation.designFilters(rate, applied.vintage);
}

void VelqAudioProcessor::applyOversamplingFactorChange(int slot, double sampleRate, bool reset)
{
    // The smoothing time counted in samples at the stage's own rate: a factor of 4 needs about
    // four times the steps for a ramp to last equally long.
    const auto steps = (int)std::floor(sampleRate * oversamplingFactor(slot) * smoothingSeconds);
    for (auto& side : sideFilters)
        side.saturation.retime(steps);

    if (!reset)
        return;
    // Clears whatever the oversampler still holds from the last time its slot was in use.
    if (slot >= 0 && oversamplers[(size_t)slot] != nullptr)
        oversamplers[(size_t)slot]->reset();
    resetSaturationState();
    // The delay lines were filled under the old latency, so their content would no longer line up.
    dryPath.reset();
}

void VelqAudioProcessor::resetSaturationState()
{
    for (auto& side : sideFilters)
        side.saturation.reset();
}

//==============================================================================
// The silence shortcut. A chunk of silence may skip the signal path when every block on it
// is at rest: then the full computation would give silence out (exactly +0, as the output
// carries no -0) and leave every state as it is. Smoothers keep their values (none ramps),
// the fades and the bypass crossfade run as usual, and the meters are fed the zeros.

bool VelqAudioProcessor::restsInSilence() const
{
    // Skipping does not advance the trim ramp, so a ramp under way would be held up by it.
    if (inputTrimGain.isSmoothing())
        return false;
    const auto slot = applied.oversamplerSlot;
    if (slot >= 0 && !oversamplers[(size_t)slot]->isClear())
        return false;
    // A bypassed stage does not run, so state left inside it does not hold back the shortcut.
    for (const auto& side : sideFilters)
        if ((!applied.eqBypass && !side.eq.isAtRest()) ||
            (!applied.satBypass && !side.saturation.isAtRest()))
            return false;
    return true;
}

// Stands in for processSignal. The silent run already includes this chunk: with a length of 512
// and a maximum latency of 100 it must reach 612, meaning that 100 silent samples came before the
// chunk and the delay lines have been flushed.
void VelqAudioProcessor::skipSilentChunk(juce::AudioBuffer<float>& buffer, int start, int length)
{
    // The dry path's delay lines hold only zeros once the silence has outlasted the latency.
    if (silence.getSilentRun() >= (std::int64_t)length + maximumLatency())
        dryPath.captureSilence(length);
    else
        captureDryPath(buffer, start, length);

    for (int ch = 0; ch < 2; ++ch)
        buffer.clear(ch, start, length);

    // Rate and sample count match what runSaturation would have used, so the tone filters and the
    // meters move on as if the chunk had been computed.
    const auto factor = oversamplingFactor(applied.oversamplerSlot);
    const auto rate = hostSampleRate * factor;
    updateSaturationToneFilters(rate);
    for (auto& meter : meters)
        meter.feedZeros(length * factor, rate, metersSilent);
    skippedSamples.fetch_add(length, std::memory_order_relaxed);
}

void VelqAudioProcessor::clearDecayedTails()
{
    // Only where the stage ran: a bypassed stage keeps its state whether or not the chunk is
    // skipped.
    if (applied.satBypass)
        return;
    for (auto& side : sideFilters)
        side.saturation.clearDecayedTail();
}

//==============================================================================
// Metering.

void VelqAudioProcessor::resetMeters()
{
    // Uses the host rate and chunk length, which prepareToPlay must have stored beforehand.
    for (auto& meter : meters)
        meter.reset(hostSampleRate, maximumChunkLength);
}

void VelqAudioProcessor::beginMeterBlock(int numSamples)
{
    const bool offline = isNonRealtime();
    // Given the whole host block once, before its chunks feed the meters piece by piece.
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
    // A channel above 0 reads the second meter and any other the first, so the index is 0 or 1
    // whatever is passed.
    return meters[channel > 0 ? 1 : 0].read();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new processor.
    return new VelqAudioProcessor();
}
