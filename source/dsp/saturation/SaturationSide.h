#pragma once

#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/cream/CreamCharacter.h"
#include "dsp/saturation/grit/GritCharacter.h"
#include "dsp/simd/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace velq
{

/** Parameter values the saturation stage reads for one side, once per chunk. */
struct SaturationSettings
{
    float driveDb = 0.0f;
    float mixPercent = 100.0f;
    float outputTrimDb = 0.0f;
    bool autoGain = true;
};

enum class SaturationCharacter
{
    cream = 0,
    grit = 1
};

/** One side of the saturation stage: drive, the chosen character, automatic gain
    compensation, wet/dry mix and output trim, with every continuous value gliding over
    20 ms at the rate the stage runs at. A side without drive or without mix does no
    per-sample model work. */
class SaturationSide
{
public:
    /** Ramps of the given length at the host rate; drive 0, mix 100 %, output 0 dB, auto
        gain as given. */
    void prepare(double hostSampleRate, double rampSeconds, bool autoGainOn) noexcept;

    /** New ramp length for a new oversampling factor; a pending ramp restarts from where it
        is towards its target with the new length. */
    void retime(int rampSteps) noexcept;

    /** Designs the tone filters and the characters' fixed filters for the stage's rate. */
    void designFilters(double sampleRate, bool vintageOn) noexcept;

    void setCharacter(SaturationCharacter newCharacter) noexcept { character = newCharacter; }

    /** New smoother targets; a changed target starts a ramp. */
    void setTargets(const SaturationSettings& settings) noexcept;

    /** Every smoother jumps to its target: processing starts at the set values. */
    void settle() noexcept;

    /** Processes one channel in place, one sample at a time in double precision with the
        standard library's functions: the reference form of processPair. */
    void process(float* samples, int numSamples) noexcept;

    /** Processes both sides of the stage, each channel in place. Where both sides are active
        with the same character they run together in the two lanes of a Double2, otherwise
        each active side runs alone with neighbouring samples sharing a register where no
        filter is in the way; every output sample agrees with process() to far below what a
        float sample can show. */
    static void processPair(SaturationSide& side0, SaturationSide& side1, float* channel0,
                            float* channel1, int numSamples) noexcept;

    /** Clears every filter and model state of both characters. */
    void reset() noexcept;

    bool isInactive() const noexcept;

    /** True when a chunk of silence would come out as silence and change nothing: no
        smoother ramps, and every state of both characters is zero (the characters turn
        silence into exact zeros), or, on an inactive side, which runs no model, the lab
        states that it clears are. */
    bool isAtRest() const noexcept;

    /** After a chunk of silence on an active side: once every state of both characters has
        decayed below decayedTailLevel, clears them all. The tail cut off lies some 300 dB
        below full scale; without the cut the slowest section (1 Hz) would take two minutes
        to flush to exact zeros. */
    void clearDecayedTail() noexcept;

    static constexpr double decayedTailLevel = 1.0e-15;

private:
    /** Per-sample values of the smoothers for one control interval. */
    struct Ramps
    {
        float drive[controlInterval];
        float driveGain[controlInterval];
        float mix[controlInterval];
        float autoGain[controlInterval];
    };

    template <typename Character>
    void processActive(Character& model, float* samples, int n) noexcept;
    template <typename Character>
    void processAlone(Character& model, float* samples, int n) noexcept;
    template <typename Character>
    static void processPairWith(Character SaturationSide::*character,
                                std::array<SaturationSide*, 2> sides,
                                std::array<float*, 2> channels, LaneSelection selected,
                                int numSamples) noexcept;
    void nextRamps(Ramps& ramps, int numSamples, bool advance) noexcept;
    void skipInactive(int numSamples) noexcept;
    void applyOutputGain(float* samples, int numSamples) noexcept;

    SaturationCharacter character = SaturationCharacter::cream;
    CreamCharacter cream;
    GritCharacter grit;

    juce::SmoothedValue<float> normalisedDrive{0.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> driveGain{1.0f};
    juce::SmoothedValue<float> mix{1.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputGain{1.0f};
    juce::SmoothedValue<float> autoGainAmount{1.0f};
};

} // namespace velq
