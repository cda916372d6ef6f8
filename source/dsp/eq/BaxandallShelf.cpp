/*
 * Turns a shelf's gain and corner into digital biquad coefficients. The gain and corner first fix
 * the poles; the analogue magnitude is then sampled at three frequencies, and the numerator is
 * solved to reproduce it with those poles. The functions keep no state, so equal arguments give
 * equal results.
 */
#include "dsp/eq/BaxandallShelf.h"

#include "dsp/filters/CornerLimit.h"

#include <algorithm>
#include <cmath>

namespace velq
{

namespace baxandall
{
namespace
{
// The pole quality is a single-precision value; everything derived from it is computed
// from that float so the poles match the tuned design exactly.
constexpr float poleQuality = 0.38f;
constexpr double quality = static_cast<double>(poleQuality);
constexpr double decayConstant = 2.0 * quality;
constexpr double qualitySquared = quality * quality;
// Real only because the quality is below 0.5: 0.38 puts about 0.731 under the root. The poles are
// therefore real, hence cosh and not cos below.
const double hyperbolicFactor = std::sqrt(1.0 / (4.0 * qualitySquared) - 1.0);

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double maxPoleOmega = 0.95 * pi;
constexpr double minCornerHz = 10.0;
constexpr double silentGainDb = -100.0;

double linearGain(double gainDb) noexcept
{
    return gainDb <= silentGainDb ? 0.0 : std::pow(10.0, gainDb / 20.0);
}
} // namespace
} // namespace baxandall

double baxandallCornerHz(double tableFrequencyHz, double sampleRate) noexcept
{
    if (tableFrequencyHz < baxandall::minCornerHz)
        return baxandall::minCornerHz;
    // A 20000 Hz table value at 44100 Hz becomes 18522 Hz.
    return std::min(tableFrequencyHz, maxCornerPerRate * sampleRate);
}

double baxandallAnalogMagnitude(ShelfType type, double amplitude, double normalisedSquared) noexcept
{
    const double A = amplitude;
    const double x = normalisedSquared;
    const double damping = (A / baxandall::qualitySquared) * x;
    const double boostTerm = std::sqrt((A - x) * (A - x) + damping);
    const double cutTerm = std::sqrt((1.0 - A * x) * (1.0 - A * x) + damping);
    // At x = 0 the low shelf gives A * A, the full linear gain, and the high shelf gives 1; far
    // above the corner the roles swap.
    return type == ShelfType::low ? A * boostTerm / cutTerm : A * cutTerm / boostTerm;
}

BiquadCoefficients<double> designBaxandallShelf(ShelfType type, double gainDb, double cornerHz,
                                                double sampleRate) noexcept
{
    using namespace baxandall;
    const double A = std::sqrt(linearGain(gainDb));
    const double fs = sampleRate;
    const double fc = std::min(0.95 * fs / 2.0, std::max(cornerHz, minCornerHz));

    const double cornerOmega = 2.0 * pi * fc / fs;
    // Cutting a low shelf or boosting a high one raises the pole frequency: 12 dB either way moves
    // it to about 1.41 times the corner, unless the cap applies.
    const double poleOmega =
        std::min(type == ShelfType::low ? cornerOmega / std::sqrt(A) : cornerOmega * std::sqrt(A),
                 maxPoleOmega);
    const double a1 =
        -2.0 * std::exp(-poleOmega / decayConstant) * std::cosh(hyperbolicFactor * poleOmega);
    const double a2 = std::exp(-poleOmega / quality);

    const auto magnitudeAt = [&](double frequency)
    {
        const double ratio = frequency / fc;
        return baxandallAnalogMagnitude(type, A, ratio * ratio);
    };
    const double h0 = baxandallAnalogMagnitude(type, A, 0.0);
    const double h1 = magnitudeAt(fs / 2.0);
    // Staying at or below fs / 6 keeps s at 0.25 or less, so the division by s * (1 - s) below has
    // no zero at its upper end.
    const double fm = std::min(fs / 6.0, fc);
    const double hm = magnitudeAt(fm);

    // Numerator from |H| at 0 Hz, Nyquist and fm, given the poles.
    const double r0 = h0 * (1.0 + a1 + a2);
    const double r1 = h1 * (1.0 - a1 + a2);
    // r0 is b0 + b1 + b2 and r1 is b0 - b1 + b2, so half their difference is b1 and half their sum
    // is w = b0 + b2.
    const double b1 = (r0 - r1) / 2.0;
    const double w = (r0 + r1) / 2.0;
    const double sinHalf = std::sin(pi * fm / fs);
    const double s = sinHalf * sinHalf;
    const double denominatorPower =
        (1.0 + a1 + a2) * (1.0 + a1 + a2) - 4.0 * s * (a1 + a1 * a2 + 4.0 * a2) + 16.0 * a2 * s * s;
    const double b2Term =
        (hm * hm * denominatorPower - r0 * r0 + 4.0 * b1 * w * s) / (4.0 * s * (1.0 - s));
    // b2Term equals -4 * b0 * b2, which makes v the square of b0 - b2. At 0 dB, v is (1 - a2)
    // squared and b0 comes out as 1, so numerator and denominator cancel.
    const double v = w * w + b2Term;
    // A negative v has no real solution; b0 and b2 then share w equally, which keeps the match at
    // 0 Hz and Nyquist but gives up the one at fm.
    const double b0 = v < 0.0 ? w / 2.0 : (w + std::sqrt(v)) / 2.0;
    return {b0, b1, w - b0, a1, a2};
}

} // namespace velq
