#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/simd/StereoLanes.h"

#include <array>

namespace velq
{

namespace gritlab
{
/** Soft limiter of the lab model: sum / (1 + |sum / ceiling|^100)^(1/100), never beyond
    the ceiling and safe from overflow. */
double softLimit(double sum) noexcept VELQ_NONBLOCKING;

/** The limiter's ceiling. */
constexpr double limiterCeiling = 0.7550595269882115;

/** First-order low-pass with unity gain at 0 Hz, the form of all twelve sections. */
template <typename V> struct OnePole
{
    V g = 1.0;
    V c = 0.0;
    V state = 0.0;

    V process(V x) noexcept
    {
        const V y = g * x + state;
        state = g * x - c * y;
        return y;
    }
};

constexpr int branchCount = 7;
constexpr int slowTermCount = 4;
constexpr int firstSlowTerm = branchCount;
constexpr int outputSection = branchCount + slowTermCount;
constexpr int sectionCount = outputSection + 1;

/** The per-sample part of the model, on one side (double) or both (Double2), with the
    standard library's maths (the reference, on one side) or FastMath. */
template <typename V> struct Voice
{
    std::array<OnePole<V>, sectionCount> sections;
    V blend = 0.0;
    V inputGain = 1.0;

    /** One sample; a lane whose product K x is not finite yields 0. */
    V process(V x) noexcept VELQ_NONBLOCKING;

    /** A run of samples from in to out. One side with FastMath puts neighbouring samples
        side by side in a Double2 wherever no filter is in the way. */
    template <typename Math = MathFor<V>>
    void process(const V* in, V* out, int numSamples) noexcept VELQ_NONBLOCKING;

private:
    template <typename Math>
    void processRun(const V* in, V* out, int numSamples) noexcept VELQ_NONBLOCKING;
};
} // namespace gritlab

/** The table-driven half of the "Grit" character: seven odd nonlinear branches and four
    slow cubic terms, each through its own one-pole low-pass, summed with a direct term,
    softly limited and freed of DC. Double precision. */
class GritLabModel
{
public:
    GritLabModel() noexcept VELQ_NONBLOCKING;

    /** Designs the twelve sections for a rate; their states are kept. */
    void prepare(double sampleRate) noexcept VELQ_NONBLOCKING;

    /** Lab input gain K (linear) and wet share P, refreshed at control rate. */
    void setControl(double inputGain, double blend) noexcept VELQ_NONBLOCKING;

    /** One sample; a non-finite product K x yields 0 and leaves the states untouched. */
    double process(double x) noexcept VELQ_NONBLOCKING;

    /** Zeroes every section state. */
    void reset() noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of any section state (0 at rest). */
    double largestState() const noexcept VELQ_NONBLOCKING;

    /** The per-sample part, for running both sides together. */
    gritlab::Voice<double>& getVoice() noexcept { return voice; }

private:
    gritlab::Voice<double> voice;
};

} // namespace velq
