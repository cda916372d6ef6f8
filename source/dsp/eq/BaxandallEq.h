#pragma once

#include "dsp/eq/BaxandallShelf.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace velq
{

/** The equaliser of one side: a low and a high Baxandall shelf in single precision. Gains
    glide over 20 ms; while a gain ramps its shelf is redesigned every 16 samples, otherwise
    once per call of setTargets. Corner frequencies change only together with a cleared state
    (at the silent point of a reconfiguration). */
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

    /** How many shelf designs have been assigned so far (diagnostics and tests). */
    long getDesignCount() const noexcept { return designCount; }

private:
    struct Shelf
    {
        ShelfType type;
        juce::dsp::IIR::Filter<float> filter;
        juce::SmoothedValue<float> gainDb;
        double cornerHz = 1000.0;
    };

    void design(Shelf& shelf, float gainDb) noexcept;
    void setTarget(Shelf& shelf, float gainDb, double tableHz) noexcept;

    Shelf low{ShelfType::low, {}, {}, 116.0};
    Shelf high{ShelfType::high, {}, {}, 3400.0};
    double rate = 44100.0;
    long designCount = 0;
};

} // namespace velq
