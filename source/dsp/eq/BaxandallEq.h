#pragma once

#include "dsp/eq/BaxandallShelf.h"
#include "dsp/filters/TdfBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace velq
{

/** The equaliser of one side: a low and a high Baxandall shelf in single precision. Gains
    glide over 20 ms; while a gain ramps its shelf is redesigned every 16 samples, otherwise
    when setTargets brings a new gain, corner or rate. Corner frequencies change only together
    with a cleared state (at the silent point of a reconfiguration).

    The shelves compute what juce::dsp::IIR::Filter<float> computes, operation for operation,
    including its snapping of filter states below 1e-8 to zero after a run of steady gains. */
class BaxandallEq
{
public:
    BaxandallEq();

    /** Gains back to 0 dB, ramps of the given length at this rate; filter states cleared. */
    void prepare(double sampleRate, double rampSeconds);

    /** Gains in dB and corner frequencies (table values, limited here) for a processing rate.
        A shelf that is not ramping gets its final coefficients at once. */
    void setTargets(float lowGainDb, float highGainDb, double lowTableHz, double highTableHz,
                    double sampleRate) noexcept;

    /** Both gains jump to their targets and the shelves get their final designs. */
    void settle() noexcept;

    /** Filters one channel in place: low shelf, then high shelf. */
    void process(float* samples, int numSamples) noexcept;

    /** Clears both filter states; coefficients and gains stay. */
    void reset() noexcept;

    /** True when silence in gives silence out with nothing moving: both filter states are
        zero and neither gain ramps. */
    bool isAtRest() const noexcept;

    /** How many shelf designs have been assigned so far (diagnostics and tests). */
    long getDesignCount() const noexcept { return designCount; }

private:
    struct Shelf
    {
        ShelfType type;
        TdfBiquad<float> filter;
        juce::SmoothedValue<float> gainDb;
        double cornerHz = 1000.0;
        // What the coefficients were last designed for (a rate of 0: not designed yet).
        float designedGainDb = 0.0f;
        double designedCornerHz = 0.0;
        double designedRate = 0.0;
    };

    void design(Shelf& shelf, float gainDb) noexcept;
    void processSteady(float* samples, int numSamples) noexcept;
    void processRamping(float* samples, int numSamples) noexcept;
    void setTarget(Shelf& shelf, float gainDb, double tableHz) noexcept;

    Shelf low{ShelfType::low, {}, {}, 116.0};
    Shelf high{ShelfType::high, {}, {}, 3400.0};
    double rate = 44100.0;
    long designCount = 0;
};

} // namespace velq
