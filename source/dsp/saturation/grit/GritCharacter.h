#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/TdfBiquad.h"
#include "dsp/saturation/grit/GritControl.h"
#include "dsp/saturation/grit/GritLabModel.h"
#include "dsp/saturation/grit/LegacyGrit.h"
#include "dsp/simd/StereoLanes.h"

namespace velq
{

/** The "Grit" character: three quarters legacy tanh model, one quarter lab model with its
    own vintage shelf, both fed the same input. */
class GritCharacter
{
public:
    /** Designs both vintage shelves, the lab sections and the legacy filters for a rate. */
    void designFilters(double sampleRate, bool vintageOn) noexcept VELQ_NONBLOCKING;

    /** Control-rate update from the normalised drive; returns the auto-gain factor. */
    double updateControl(float normalisedDrive) noexcept VELQ_NONBLOCKING;

    /** One sample of one side: the double-precision reference form. */
    double process(double x, float normalisedDrive, float driveGain) noexcept VELQ_NONBLOCKING;

    /** Up to controlInterval samples of this side alone in place, with FastMath: the form
        for a side whose other side runs the other character or none. */
    void processFast(double* samples, const double* normalisedDrive, const double* driveGain,
                     int numSamples) noexcept VELQ_NONBLOCKING;

    /** Zeroes the lab sections only; done while the side is inactive. */
    void clearLabState() noexcept VELQ_NONBLOCKING;

    void reset() noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of any filter state of both halves (0 at rest). */
    double largestState() const noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of the lab sections' states, which clearLabState zeroes. */
    double largestLabState() const noexcept { return lab.largestState(); }

    /** The characters of both sides run together, side 0 in lane 0 and side 1 in lane 1, for
        the length of one block. Filter states are taken over on construction and handed back
        to the selected sides on destruction. */
    class Pair
    {
    public:
        Pair(GritCharacter& side0, GritCharacter& side1,
             LaneSelection selected) noexcept VELQ_NONBLOCKING;
        ~Pair();

        /** Takes over what updateControl of the sides changed. */
        void refreshControl() noexcept VELQ_NONBLOCKING;

        /** Up to controlInterval samples in place, with the normalised drive and the drive
            gain per sample. */
        void process(Double2* samples, const Double2* normalisedDrive, const Double2* driveGain,
                     int numSamples) noexcept VELQ_NONBLOCKING;

    private:
        std::array<GritCharacter*, 2> sides;
        LaneSelection selected;
        gritlab::Voice<Double2> lab;
        LegacyGrit<Double2> legacy;
        TdfBiquad<Double2> labVintage;
        Double2 labLevel = 1.0;
        Double2 labToneBlend = 0.0;
    };

private:
    GritLabModel lab;
    LegacyGrit<double> legacy;
    TdfBiquad<double> labVintage;
    GritControl control;
    float controlDrive = -1.0f;
};

} // namespace velq
