#pragma once

#include "dsp/CreamModel.h"
#include "dsp/TdfBiquad.h"

namespace velq
{

/** The "Cream" character as the saturation stage runs it: the Cream model followed by the
    single-precision vintage shelf, which fades in with drive. */
class CreamCharacter
{
public:
    /** Designs the vintage shelf and the model's fixed filters for a rate. */
    void designFilters(double sampleRate, bool vintageOn) noexcept;

    /** Control-rate update from the normalised drive; returns the auto-gain factor. */
    double updateControl(float normalisedDrive) noexcept;

    double process(double x, float normalisedDrive, float driveGain) noexcept;

    void reset() noexcept;

private:
    CreamModel model;
    TdfBiquad<float> vintage;
};

} // namespace velq
