#pragma once

#include "ParameterLayout.h"
#include "RawParameterValues.h"
#include "diagnostics/FrameLogAudio.h"
#include "dsp/chain/LatencyAlignedBypass.h"
#include "dsp/chain/ReconfigurationFade.h"
#include "dsp/chain/SilenceDetector.h"
#include "dsp/eq/BaxandallEq.h"
#include "dsp/meter/VuNeedleModel.h"
#include "dsp/oversampling/Oversampler.h"
#include "dsp/saturation/SaturationSide.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class VelqAudioProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    VelqAudioProcessor();
    ~VelqAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==========================================================================
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** The host's own bypass where the format gives the host no bypass parameter (LV2's
        lv2:enabled port): the same latency-aligned crossfade to the dry signal as "bypass". */
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "VELQ"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    /** "bypass", except in LV2 hosts: JUCE's LV2 wrapper would write the host's lv2:enabled
        port into the bypass parameter before every block, overwriting VELQ's own switch and
        notifying its listeners each time. Without one, the wrapper calls
        processBlockBypassed while the host disables the plug-in (isBypassedByHost). */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** The host bypassed the last block (processBlockBypassed). Any thread. */
    bool isBypassedByHost() const noexcept { return hostBypassed.load(std::memory_order_relaxed); }

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** Needle deflection of a meter channel, 1.0 = 0 VU; safe from any thread. */
    float getMeterLevel(int channel) const;

    /** Latency the audio thread last found for the active oversampling choice. */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    /** Silent chunks whose work would turn silence into silence are skipped. Tests switch
        this off to compare the shortcut with the full computation. */
    void setSilenceShortcut(bool enabled) noexcept { silenceShortcut.store(enabled); }

    /** Host samples the silence shortcut has skipped so far (tests and diagnostics). */
    std::int64_t getSkippedSamples() const noexcept { return skippedSamples.load(); }

    //==========================================================================
    /** Block and sample counters for the frame log (counting only while one is attached). */
    velq::FrameLogAudio frameLogAudio;

    juce::AudioProcessorValueTreeState apvts;

    /** Structural settings: they change only at the silent point of a fade. */
    struct Configuration
    {
        int eqMode = 0;
        int satMode = 0;
        bool eqBypass = false;
        bool satBypass = false;
        bool vintage = false;
        std::array<int, 2> satType{};
        std::array<int, 2> lowFreqIndex{};
        std::array<int, 2> highFreqIndex{};
        int oversamplerSlot = -1;

        bool operator==(const Configuration& other) const;
        bool operator!=(const Configuration& other) const { return !(*this == other); }
        bool equalsIgnoringSlot(const Configuration& other) const;
    };

    /** Per-side signal processing: the EQ's two shelves with their gain smoothers, and the
        saturation stage with its smoothers, tone filters and both characters. */
    struct SideFilters
    {
        velq::BaxandallEq eq;
        velq::SaturationSide saturation;
    };

    static constexpr int numOversamplers = 3;
    static constexpr double smoothingSeconds = 0.02;
    static constexpr double fadeSeconds = 0.004;
    static constexpr int latencyTimerMs = 50;

    /** Oversampling factor of a slot (-1 = none). */
    static int oversamplingFactor(int slot) noexcept { return slot < 0 ? 1 : 1 << (slot + 1); }

private:
    void timerCallback() override;
    void processHostBlock(juce::AudioBuffer<float>& buffer, bool bypassedByHost);
    void cacheRawParameters();
    void resetSmoothers(double sampleRate);
    /** After prepare every smoother starts at its parameter's value, so a render begins
        exactly as playback sounds; later changes still glide. */
    void startSmoothersAtTheSetValues();
    /** JUCE's LV2 wrapper tells the host only of parameters that change; after prepare and
        after a restore the host hears every value (hosts that show patch parameters). */
    void announceParameterValuesToLv2Host();
    void createOversamplers();

    Configuration readWantedConfiguration() const;
    int latencyForSlot(int slot) const;
    int maximumLatency() const; // of every oversampling choice, for sizing the dry path
    void checkLatency();
    int advanceReconfigurationFade(int chunkLength);
    void applyReconfiguration(const Configuration& wanted);

    /** Processes up to length samples and returns how many it took (a fade may shorten it). */
    int processChunk(juce::AudioBuffer<float>& buffer, int start, int length);
    void processSignal(juce::AudioBuffer<float>& buffer, int start, int length);
    void captureDryPath(const juce::AudioBuffer<float>& buffer, int start, int length);
    void updateInputTrimTarget();
    void applyInputTrim(juce::AudioBuffer<float>& buffer, int start, int length);
    void runEq(juce::AudioBuffer<float>& buffer, int start, int length);
    void runSaturation(juce::AudioBuffer<float>& buffer, int start, int length);
    void applyReconfigurationFade(juce::AudioBuffer<float>& buffer, int start, int length);
    void applyBypassCrossfade(juce::AudioBuffer<float>& buffer, int start, int length);
    bool updateBypassTarget();
    bool isBypassRequested() const noexcept;

    // The silence shortcut.
    bool restsInSilence() const;
    void skipSilentChunk(juce::AudioBuffer<float>& buffer, int start, int length);
    void clearDecayedTails();

    // Signal processing of the EQ and the saturation stage.
    velq::SaturationSettings readSaturationSettings(int side) const;
    void updateFilters();
    void processEq(float* samples, int numSamples, int side);
    /** The stage on two channels in place at the rate it runs at (oversampled or not). */
    void processSaturationStage(float* left, float* right, int numSamples, double rate);
    void setSideTargets(int side);
    void updateSaturationTargets();
    /** Both sides of the stage together, then their meters. */
    void processSides(float* side0, float* side1, int numSamples, double rate);
    void updateSaturationToneFilters(double rate);
    void applyOversamplingFactorChange(int slot, double sampleRate, bool reset);
    void resetSaturationState();

    // Metering.
    void resetMeters();
    void beginMeterBlock(int numSamples);
    void feedMeter(int channel, const float* samples, int numSamples, double rate, bool silent);

    //==========================================================================
    /** The host's bypass (LV2's lv2:enabled); not one of the parameters, never saved. */
    std::atomic<bool> hostBypassed{false};

    std::array<SideFilters, 2> sideFilters;
    std::array<std::unique_ptr<velq::Oversampler>, numOversamplers> oversamplers;
    velq::LatencyAlignedBypass dryPath;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> inputTrimGain{1.0f};

    std::array<velq::VuNeedleModel, 2> meters;
    bool metersSilent = false;

    double hostSampleRate = 44100.0;
    int maximumChunkLength = 1;

    Configuration applied;
    velq::ReconfigurationFade reconfigurationFade;
    velq::SilenceDetector silence;
    std::atomic<bool> silenceShortcut{true};
    std::atomic<std::int64_t> skippedSamples{0};

    std::atomic<int> reportedLatency{0};
    std::atomic<bool> latencyChanged{false};

    velq::RawParameterValues raw;

    double toneCacheRate = 0.0;
    int toneCacheVintage = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqAudioProcessor)
};
