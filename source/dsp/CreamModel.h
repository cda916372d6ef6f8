#pragma once

#include "dsp/TdfBiquad.h"

#include <array>
#include <limits>

namespace velq
{

namespace cream
{
/** Clipper input drive D per knob position, 0.25 dB steps from 0 to 18 dB. */
extern const std::array<double, 73> knobDrive;
/** Level compensation in dB per knob position, 0.5 dB steps from 0 to 18 dB. */
extern const std::array<double, 37> autoGainDb;

/** Linear auto-gain factor for a normalised drive (0 to 1). */
double autoGainFactor(double normalisedDrive) noexcept;
} // namespace cream

/** The "Cream" character: a power-law soft clipper with a small bias (even harmonics),
    between a gentle pre-emphasis and de-emphasis shelf pair, with a low-frequency squared
    term and a 5 Hz DC blocker that fade in with the knob. Double precision throughout. */
class CreamModel
{
public:
    CreamModel() noexcept = default;

    /** Designs the fixed filters for a rate, then re-evaluates the knob. */
    void prepare(double sampleRate) noexcept;

    /** Sets the drive in dB (0 to 18); re-evaluates only when it changed. */
    void setKnob(double knobDb) noexcept;

    /** Re-evaluates everything that depends on the knob. */
    void applyKnob() noexcept;

    double process(double x) noexcept;

    /** Clears the four filter states; coefficients stay. */
    void reset() noexcept;

    double getKnob() const noexcept { return knob; }
    double getDrive() const noexcept { return drive; }

private:
    double rate = 176400.0;
    double knob = 0.0;
    double drive = 0.0;
    double blend = 0.0;
    double inputGain = 0.0;
    double dcTerm = 0.0;
    double evenCoefficient = 0.0;
    double cachedTilt = std::numeric_limits<double>::quiet_NaN();
    double cachedRate = 0.0;
    TdfBiquad<double> preEmphasis;
    TdfBiquad<double> deEmphasis;
    TdfBiquad<double> lowPass;
    TdfBiquad<double> dcBlocker;
};

} // namespace velq
