#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/filters/TdfBiquad.h"
#include "dsp/saturation/DriveRange.h"
#include "dsp/simd/StereoLanes.h"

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
double autoGainFactor(double normalisedDrive) noexcept VELQ_NONBLOCKING;

// Clipper: c = z / (|z|^p + 1)^(1/p) around a small bias.
constexpr double clipperBias = 0.002800908393864317;
constexpr double clipperExponent = 4.137829667929723;
constexpr double clipperRoot = 0.24167258689996515;

/** (a^p + 1)^(-1/p), written with exp and log: two calls of pow per sample were the largest
    cost of the model. */
template <typename V, typename Math = MathFor<V>> V clipperScale(V magnitude) noexcept
{
    const V powered = Math::exp(V(clipperExponent) * Math::log(magnitude));
    return Math::exp(V(-clipperRoot) * Math::log1p(powered));
}

/** The per-sample part of the model: what the knob sets and the four filters. */
template <typename V> struct Voice
{
    V inputGain = 0.0;
    V dcTerm = 0.0;
    V evenCoefficient = 0.0;
    V blend = 0.0;
    TdfBiquad<V> preEmphasis;
    TdfBiquad<V> deEmphasis;
    TdfBiquad<V> lowPass;
    TdfBiquad<V> dcBlocker;

    /** Calls fn with each knob-dependent value of this voice and the same one of others. */
    template <typename Fn, typename... Others> void forEachKnobValue(Fn&& fn, Others&... others)
    {
        fn(inputGain, others.inputGain...);
        fn(dcTerm, others.dcTerm...);
        fn(evenCoefficient, others.evenCoefficient...);
        fn(blend, others.blend...);
    }

    template <typename Fn, typename... Others> void forEachFilter(Fn&& fn, Others&... others)
    {
        fn(preEmphasis, others.preEmphasis...);
        fn(deEmphasis, others.deEmphasis...);
        fn(lowPass, others.lowPass...);
        fn(dcBlocker, others.dcBlocker...);
    }

    template <typename Math> static void clip(const V* driven, V* clipped, int numSamples) noexcept
    {
        using Quad = fastmath::Twin<fastmath::Twin<Double2>>;
        const auto clipQuad = [](Quad z) { return z * clipperScale<Quad, FastMath>(abs(z)); };
        int i = 0;
        if constexpr (std::is_same_v<V, Double2>)
            for (; i + 4 <= numSamples; i += 4)
            {
                // Four samples at once: their transcendental chains interleave.
                const Quad c =
                    clipQuad(Quad({driven[i], driven[i + 1]}, {driven[i + 2], driven[i + 3]}) +
                             Quad(clipperBias));
                clipped[i] = c.a.a;
                clipped[i + 1] = c.a.b;
                clipped[i + 2] = c.b.a;
                clipped[i + 3] = c.b.b;
            }
        else if constexpr (std::is_same_v<Math, FastMath>)
            for (; i + 8 <= numSamples; i += 8)
            {
                // One side: eight neighbouring samples at once, two to a register.
                const auto pair = [&](int k) { return Double2::of(driven[k], driven[k + 1]); };
                const Quad c = clipQuad(Quad({pair(i), pair(i + 2)}, {pair(i + 4), pair(i + 6)}) +
                                        Quad(clipperBias));
                const Double2 parts[4] = {c.a.a, c.a.b, c.b.a, c.b.b};
                for (int k = 0; k < 8; ++k)
                    clipped[i + k] = parts[k / 2].lane(k % 2);
            }
        for (; i < numSamples; ++i)
        {
            const V z = driven[i] + V(clipperBias);
            clipped[i] = z * clipperScale<V, Math>(abs(z));
        }
    }

    /** Up to controlInterval samples in place. The clipper runs as a pass of its own, so the
        transcendental chains of neighbouring samples overlap instead of waiting on the
        filters. */
    template <typename Math = MathFor<V>> void process(V* samples, int numSamples) noexcept
    {
        // The filters work on local copies: the samples are written through a pointer the
        // compiler cannot tell apart from this voice, and the states would otherwise go
        // through memory on every sample.
        V driven[controlInterval];
        V clipped[controlInterval];
        auto pre = preEmphasis;
        for (int i = 0; i < numSamples; ++i)
            driven[i] = inputGain * pre.process(samples[i]);
        preEmphasis = pre;
        clip<Math>(driven, clipped, numSamples);
        auto low = lowPass;
        auto tilt = deEmphasis;
        auto blocker = dcBlocker;
        const V offset = dcTerm, even = evenCoefficient, share = blend;
        // The fast forms multiply by the reciprocal (a rounding apart from the division).
        const V gain = std::is_same_v<Math, FastMath> ? V(1.0) / inputGain : inputGain;
        const auto unscale = [gain](V x)
        {
            if constexpr (std::is_same_v<Math, FastMath>)
                return x * gain;
            else
                return x / gain;
        };
        for (int i = 0; i < numSamples; ++i)
        {
            const V lowPassed = low.process(driven[i]);
            const V y = unscale(clipped[i] - offset) + even * lowPassed * lowPassed;
            const V tilted = tilt.process(y);
            const V blocked = blocker.process(tilted);
            samples[i] = tilted + (blocked - tilted) * share;
        }
        lowPass = low;
        deEmphasis = tilt;
        dcBlocker = blocker;
    }
};
} // namespace cream

/** The "Cream" character: a power-law soft clipper with a small bias (even harmonics),
    between a gentle pre-emphasis and de-emphasis shelf pair, with a low-frequency squared
    term and a 5 Hz DC blocker that fade in with the knob. Double precision throughout. */
class CreamModel
{
public:
    CreamModel() noexcept = default;

    /** Designs the fixed filters for a rate, then re-evaluates the knob. */
    void prepare(double sampleRate) noexcept VELQ_NONBLOCKING;

    /** Sets the drive in dB (0 to 18); re-evaluates only when it changed. */
    void setKnob(double knobDb) noexcept VELQ_NONBLOCKING;

    /** Re-evaluates everything that depends on the knob. */
    void applyKnob() noexcept VELQ_NONBLOCKING;

    double process(double x) noexcept VELQ_NONBLOCKING;

    /** Clears the four filter states; coefficients stay. */
    void reset() noexcept VELQ_NONBLOCKING;

    /** The largest magnitude of any filter state (0 at rest). */
    double largestState() const noexcept VELQ_NONBLOCKING;

    double getKnob() const noexcept { return knob; }
    double getDrive() const noexcept { return drive; }

    /** The per-sample part, for running both sides together. */
    cream::Voice<double>& getVoice() noexcept { return voice; }

private:
    double rate = 176400.0;
    double knob = 0.0;
    double drive = 0.0;
    double cachedTilt = std::numeric_limits<double>::quiet_NaN();
    double cachedRate = 0.0;
    cream::Voice<double> voice;
};

} // namespace velq
