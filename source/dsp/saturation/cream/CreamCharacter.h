#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/TdfBiquad.h"
#include "dsp/saturation/cream/CreamModel.h"
#include "dsp/simd/StereoLanes.h"

namespace velq
{

/** The "Cream" character as the saturation stage runs it: the Cream model followed by the
    single-precision vintage shelf, which fades in with drive. */
class CreamCharacter
{
public:
    /** Designs the vintage shelf and the model's fixed filters for a rate. */
    void designFilters(double sampleRate, bool vintageOn) noexcept VELQ_NONBLOCKING;

    /** Control-rate update from the normalised drive; returns the auto-gain factor. */
    double updateControl(float normalisedDrive) noexcept VELQ_NONBLOCKING;

    /** One sample of one side: the double-precision reference form. */
    double process(double x, float normalisedDrive, float driveGain) noexcept VELQ_NONBLOCKING;

    /** Up to controlInterval samples of this side alone in place, with FastMath: the form
        for a side whose other side runs the other character or none. */
    void processFast(double* samples, const double* normalisedDrive, const double*,
                     int numSamples) noexcept VELQ_NONBLOCKING;

    void reset() noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of any filter state (0 at rest). */
    double largestState() const noexcept VELQ_NONBLOCKING;

    /** The characters of both sides run together, side 0 in lane 0 and side 1 in lane 1, for
        the length of one block. Filter states are taken over on construction and handed back
        to the selected sides on destruction. */
    class Pair
    {
    public:
        Pair(CreamCharacter& side0, CreamCharacter& side1,
             LaneSelection selected) noexcept VELQ_NONBLOCKING;
        ~Pair();

        /** Takes over what updateControl of the sides changed. */
        void refreshControl() noexcept VELQ_NONBLOCKING;

        /** Up to controlInterval samples in place, with the normalised drive per sample (the
            drive gain is not used by this character). */
        void process(Double2* samples, const Double2* normalisedDrive, const Double2*,
                     int numSamples) noexcept VELQ_NONBLOCKING;

    private:
        void processVintage(Double2* samples, const Double2* normalisedDrive,
                            int numSamples) noexcept VELQ_NONBLOCKING;

        std::array<CreamCharacter*, 2> sides;
        LaneSelection selected;
        cream::Voice<Double2> voice;
        // Lanes whose model has no drive pass their input on and keep their state.
        Double2 passMask = 0.0;
    };

private:
    CreamModel model;
    TdfBiquad<float> vintage;
    float controlDrive = -1.0f;
    double autoGain = 1.0;
};

} // namespace velq
