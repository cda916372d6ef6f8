/*
 * Measures the power of tones and bands in one block of samples, and the response of an impulse
 * response at a single frequency. The constructor windows the block, transforms it and scales the
 * bins to mean-square power. tonePower and bandPower then add up bins, sharing isInLobe so that
 * what counts as a tone in one is exactly what the other leaves out.
 */
#include "measure/Spectrum.h"
#include "measure/TestSignals.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>

namespace velq::cli::measure
{
namespace
{
// Albrecht's 7-term Blackman-Harris window.
constexpr std::array<double, 7> blackmanHarris7{
    0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
    0.01081174209837, -0.00077658482522, 0.00001388721735};

// Dividing by length rather than length - 1 makes the window periodic, as the FFT assumes. The
// signs of the terms alternate, so at n = length / 2 they all add up, to 1.
double windowAt(int n, int length)
{
    double w = 0.0;
    for (std::size_t k = 0; k < blackmanHarris7.size(); ++k)
        w += blackmanHarris7[k] * std::cos(twoPi * (double)k * (double)n / (double)length);
    return w;
}

/** In-place radix-2 decimation-in-time FFT. */
void fourierTransform(std::vector<std::complex<double>>& data)
{
    const auto n = data.size();
    // Puts the samples in bit-reversed order, which the butterflies below need to work in place. j
    // counts up from the top bit: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, so swapping only when i < j keeps the second visit from undoing
        // the first.
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const auto half = length / 2;
        for (std::size_t k = 0; k < half; ++k)
        {
            // The factor depends only on k, so it is worked out once and used for all blocks of
            // this length.
            const auto twiddle = std::polar(1.0, -twoPi * (double)k / (double)length);
            for (std::size_t start = 0; start < n; start += length)
            {
                const auto odd = data[start + k + half] * twiddle;
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
        }
    }
}
} // namespace

Spectrum::Spectrum(const std::vector<double>& samples, double rate)
    : sampleRate(rate), size((int)samples.size())
{
    assert(isPowerOfTwo(size));
    std::vector<std::complex<double>> data(samples.size());
    double windowPower = 0.0;
    for (int n = 0; n < size; ++n)
    {
        const auto w = windowAt(n, size);
        // The window's own power is summed here and divided out in the scale, so a sine of peak 1
        // still comes out as 0.5.
        windowPower += w * w;
        data[(std::size_t)n] = samples[(std::size_t)n] * w;
    }
    fourierTransform(data);

    // Parseval: a bin's share of the mean square; the mirrored half doubles all but DC
    // and Nyquist.
    const double scale = 1.0 / ((double)size * windowPower);
    binPower.resize((std::size_t)size / 2 + 1);
    for (std::size_t k = 0; k < binPower.size(); ++k)
    {
        const bool unpaired = k == 0 || k == binPower.size() - 1;
        binPower[k] = std::norm(data[k]) * scale * (unpaired ? 1.0 : 2.0);
    }
}

bool Spectrum::isInLobe(int bin, double frequencyHz) const noexcept
{
    // The tone's position stays fractional, so the lobe is centred on the true frequency and not
    // on the nearest bin.
    return std::abs((double)bin - frequencyHz / binWidthHz()) <= (double)lobeHalfWidthBins;
}

double Spectrum::tonePower(double frequencyHz) const
{
    // The range is one bin wider on each side to allow for the rounding, and isInLobe decides.
    // With 32768 samples at 48000 Hz, 1000 Hz lies at bin 682.67: bins 672 to 694 are tried and
    // 673 to 692 are summed.
    const auto centre = (int)std::lround(frequencyHz / binWidthHz());
    const auto first = std::max(0, centre - lobeHalfWidthBins - 1);
    const auto last = std::min((int)binPower.size() - 1, centre + lobeHalfWidthBins + 1);
    double sum = 0.0;
    for (int k = first; k <= last; ++k)
        if (isInLobe(k, frequencyHz))
            sum += binPower[(std::size_t)k];
    return sum;
}

double Spectrum::bandPower(double lowHz, double highHz, const std::vector<double>& leftOutHz) const
{
    // Only bins whose centres lie inside the band count: in that same block, 20 Hz to 20 kHz is
    // bins 14 to 13653.
    const auto first = std::max(0, (int)std::ceil(lowHz / binWidthHz()));
    const auto last = std::min((int)binPower.size() - 1, (int)std::floor(highHz / binWidthHz()));
    double sum = 0.0;
    // Bins are skipped rather than subtracted afterwards, so overlapping lobes are not taken out
    // twice.
    for (int k = first; k <= last; ++k)
        if (std::none_of(leftOutHz.begin(), leftOutHz.end(),
                         [&](double f) { return isInLobe(k, f); }))
            sum += binPower[(std::size_t)k];
    return sum;
}
std::complex<double> responseAt(const std::vector<double>& impulseResponse, double frequencyHz,
                                double sampleRate)
{
    // A rotating phasor: one complex product per sample instead of a sine and a cosine.
    const auto step = std::polar(1.0, -twoPi * frequencyHz / sampleRate);
    std::complex<double> rotation{1.0, 0.0}, sum{0.0, 0.0};
    for (auto h : impulseResponse)
    {
        // The phasor starts at 1, so index 0 counts as time zero and must be where the impulse
        // went in.
        sum += h * rotation;
        rotation *= step;
    }
    return sum;
}
} // namespace velq::cli::measure
