#pragma once

#include <complex>
#include <vector>

namespace velq::cli::measure
{
/** The power spectrum of one block of a steady signal, seen through a 7-term
    Blackman-Harris window: its side lobes lie below -180 dB, so distortion products far
    below the tone are not buried under the tone's leakage. Powers are mean-square values
    (a sine of peak 1 has power 0.5), so they add up across bins. */
class Spectrum
{
public:
    /** samples.size() must be a power of two. */
    Spectrum(const std::vector<double>& samples, double sampleRate);

    double binWidthHz() const noexcept { return sampleRate / (double)size; }

    /** Power of a tone at the frequency: the sum over its window's main lobe. */
    double tonePower(double frequencyHz) const;

    /** Power between two frequencies, leaving out the main lobes of the given tones. */
    double bandPower(double lowHz, double highHz, const std::vector<double>& leftOutHz = {}) const;

    /** Bins either side of a tone's centre that count as its main lobe. */
    static constexpr int lobeHalfWidthBins = 10;

    static bool isPowerOfTwo(int n) noexcept { return n > 0 && (n & (n - 1)) == 0; }

private:
    bool isInLobe(int bin, double frequencyHz) const noexcept;

    double sampleRate;
    int size;
    std::vector<double> binPower; // bins 0 to size / 2
};
/** The response of an impulse response at one exact frequency (a single DFT term), for
    curves on a logarithmic axis that FFT bins would not hit. */
std::complex<double> responseAt(const std::vector<double>& impulseResponse, double frequencyHz,
                                double sampleRate);
} // namespace velq::cli::measure
