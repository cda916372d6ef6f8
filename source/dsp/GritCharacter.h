#pragma once

#include "dsp/GritControl.h"
#include "dsp/GritLabModel.h"
#include "dsp/LegacyGrit.h"
#include "dsp/TdfBiquad.h"

namespace velq
{

/** The "Grit" character: three quarters legacy tanh model, one quarter lab model with its
    own vintage shelf, both fed the same input. */
class GritCharacter
{
public:
    /** Designs both vintage shelves, the lab sections and the legacy filters for a rate. */
    void designFilters(double sampleRate, bool vintageOn) noexcept;

    /** Control-rate update from the normalised drive; returns the auto-gain factor. */
    double updateControl(float normalisedDrive) noexcept;

    double process(double x, float normalisedDrive, float driveGain) noexcept;

    /** Zeroes the lab sections only; done while the side is inactive. */
    void clearLabState() noexcept;

    void reset() noexcept;

private:
    GritLabModel lab;
    LegacyGrit<double> legacy;
    TdfBiquad<double> labVintage;
    GritControl control;
};

} // namespace velq
