#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/BiquadCoefficients.h"
#include "dsp/filters/TdfBiquad.h"
#include "dsp/simd/StereoLanes.h"

#include <array>

namespace velq
{

/** The filtered tanh half of the "Grit" character: three voicing filters, a tanh shaper
    whose curve and mix grow with drive, three more voicing filters, the vintage shelf and
    a 5 Hz DC blocker. Every filter fades in with drive (blend min(3 d, 1)). */
template <typename T> class LegacyGrit
{
public:
    /** Designs the six voicing filters and the DC blocker for a rate. */
    void configure(double sampleRate) noexcept VELQ_NONBLOCKING;

    /** Coefficients of the vintage shelf on the model's output. */
    void setVintageShelf(const BiquadCoefficients<T>& coefficients) noexcept VELQ_NONBLOCKING;

    /** One sample, given the smoothed normalised drive d and drive gain. */
    T process(T x, T normalisedDrive, T driveGain) noexcept VELQ_NONBLOCKING;

    /** A run of samples from in to out, with d and the drive gain per sample. One side with
        FastMath shapes neighbouring samples side by side in a Double2. */
    template <typename Math = MathFor<T>>
    void process(const T* in, const T* normalisedDrive, const T* driveGain, T* out,
                 int numSamples) noexcept VELQ_NONBLOCKING;

    /** Clears every filter state and the DC blocker. */
    void reset() noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of any filter or DC blocker state (0 at rest). */
    double largestState() const noexcept VELQ_NONBLOCKING;

    /** Calls fn with each filter and DC blocker value of this model and the same of others. */
    template <typename Fn, typename... Others> void forEachFilter(Fn&& fn, Others&... others)
    {
        for (std::size_t n = 0; n < voicing.size(); ++n)
            fn(voicing[n], others.voicing[n]...);
        fn(vintage, others.vintage...);
    }
    template <typename Fn, typename... Others> void forEachDcValue(Fn&& fn, Others&... others)
    {
        fn(dcCoefficient, others.dcCoefficient...);
        fn(dcLastInput, others.dcLastInput...);
        fn(dcLastOutput, others.dcLastOutput...);
    }

private:
    template <typename> friend class LegacyGrit;

    struct Shaper
    {
        T k0 = T(1);
        T k1 = T(0);
        T offset = T(0);
        T k2 = T(0);
        T mix = T(0);
        bool disabled = true;
    };

    static Shaper shaperFor(T normalisedDrive) noexcept VELQ_NONBLOCKING;
    template <typename Math>
    void processRun(const T* in, const T* normalisedDrive, const T* driveGain, T* out,
                    int numSamples) noexcept VELQ_NONBLOCKING;
    template <typename Math> void updateShaper(T normalisedDrive) noexcept VELQ_NONBLOCKING;
    bool isShaperFor(T normalisedDrive) const noexcept VELQ_NONBLOCKING;
    static T blendThrough(TdfBiquad<T>& filter, T u, T amount) noexcept VELQ_NONBLOCKING;
    template <typename Math> T shape(T u) const noexcept VELQ_NONBLOCKING;
    T finishShape(T u, T tanhOfArgument) const noexcept VELQ_NONBLOCKING;
    template <typename Math>
    void shapeRun(T* u, const T* normalisedDrive, int numSamples) noexcept VELQ_NONBLOCKING;

    static constexpr std::size_t preFilterCount = 3;
    // F2 to F4 before the shaper, F5 to F7 after it, then the vintage shelf.
    std::array<TdfBiquad<T>, 6> voicing;
    TdfBiquad<T> vintage;
    Shaper shaper;
    // The shaper depends on the drive alone; it is recomputed only when the drive moves (or
    // the maths its offset is computed with changes).
    T shaperDrive = T(0);
    bool shaperFast = false;
    T dcCoefficient = T(0);
    T dcLastInput = T(0);
    T dcLastOutput = T(0);
};

} // namespace velq
