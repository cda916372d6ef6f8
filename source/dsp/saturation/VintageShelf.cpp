/*
 * Designs the cookbook high shelf for the top end, once in double and once entirely in float. Both
 * functions first limit the corner for the given rate, then derive the slope term from the same
 * amplitude that sets the shelf's height. Neither keeps any state, so a new rate or switch
 * position takes effect only through another call.
 */
#include "dsp/saturation/VintageShelf.h"

#include "dsp/filters/CookbookBiquad.h"
#include "dsp/filters/CornerLimit.h"

#include <cmath>

namespace velq
{

namespace vintage
{
namespace
{
constexpr double omegaTimesRate = 85307.24450230993; // 2 pi 13577 Hz
// Square root of the shelf's linear gain: 0.8534 squared is 0.728, which is -2.75 dB.
constexpr double amplitudeOn = 0.8534319960628006;   // -2.75 dB
constexpr double slopeDivisor = 0.29768276548780626;

constexpr float omegaTimesRateSingle = 85307.24f;
constexpr float amplitudeOnSingle = 0.853432f;
constexpr float slopeDivisorSingle = 0.29768276f;
} // namespace
} // namespace vintage

BiquadCoefficients<double> vintageShelf(double sampleRate, bool vintageOn) noexcept
{
    const double amplitude = vintageOn ? vintage::amplitudeOn : 1.0;
    const double omega = limitedCornerOmega(vintage::omegaTimesRate, sampleRate);
    return cookbookHighShelf(amplitude, omega,
                             std::sqrt(amplitude) * std::sin(omega) / vintage::slopeDivisor);
}

BiquadCoefficients<float> vintageShelfSinglePrecision(double sampleRate, bool vintageOn) noexcept
{
    const float amplitude = vintageOn ? vintage::amplitudeOnSingle : 1.0f;
    const float omega =
        limitedCornerOmega(vintage::omegaTimesRateSingle, static_cast<float>(sampleRate));
    return cookbookHighShelf(amplitude, omega,
                             std::sqrt(amplitude) * std::sin(omega) / vintage::slopeDivisorSingle);
}

} // namespace velq
