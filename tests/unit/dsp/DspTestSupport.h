/*
 * Measures gains and tones for the filter and meter tests without using the code under test. A
 * filter's response comes straight from its coefficients, a signal's from a one-frequency Fourier
 * sum, and both can be turned into decibels.
 */
#pragma once

#include "dsp/filters/BiquadCoefficients.h"

#include <cmath>
#include <complex>
#include <vector>

namespace velq::dsptest
{

constexpr double pi = 3.141592653589793238462643383279502884;

inline double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

/** |H(e^jw)| of a biquad, evaluated directly on the unit circle. */
template <typename T>
double biquadMagnitude(const BiquadCoefficients<T>& c, double frequencyHz, double sampleRate)
{
    // One sample of delay at this frequency: 1 at 0 Hz and -1 at half the sample rate. The leading
    // denominator coefficient is taken as 1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * frequencyHz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto numerator = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
    const auto denominator = 1.0 + double(c.a1) * z1 + double(c.a2) * z2;
    return std::abs(numerator / denominator);
}

/** Amplitude of one frequency in a signal (single-bin DFT over the whole signal). */
inline double toneAmplitude(const std::vector<double>& signal, double frequencyHz,
                            double sampleRate)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < signal.size(); ++n)
        sum += signal[n] * std::polar(1.0, -2.0 * pi * frequencyHz * double(n) / sampleRate);
    // A real tone splits evenly between positive and negative frequency, hence the factor 2; at 0
    // Hz or Nyquist it doubles the result.
    return 2.0 * std::abs(sum) / double(signal.size());
}

inline std::vector<double> sine(double amplitude, double frequencyHz, double sampleRate,
                                std::size_t length)
{
    std::vector<double> out(length);
    for (std::size_t n = 0; n < length; ++n)
        out[n] = amplitude * std::sin(2.0 * pi * frequencyHz * double(n) / sampleRate);
    return out;
}

} // namespace velq::dsptest
