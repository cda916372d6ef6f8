/*
 * Turns tone and band powers from a Spectrum into decibel figures. ToneAnalysis sums the
 * fundamental and the whole band once when built, and its methods then divide by one or the other
 * through powerRatioDb. It keeps a reference to the Spectrum, which must outlive it.
 */
#include "measure/DistortionAnalysis.h"

#include <algorithm>
#include <cmath>

namespace velq::cli::measure
{
namespace
{
constexpr double floorDb = -300.0;
constexpr double audibleLowHz = 20.0, audibleHighHz = 20000.0;
// Keeps the band's top edge clear of the anti-alias filter's slope at Nyquist.
constexpr double highestBandFractionOfRate = 0.45;
} // namespace

Band Band::audibleAt(double sampleRate)
{
    // The lower limit wins: 48000 Hz gives min(20000, 21600) = 20000, and 44100 Hz gives 19845.
    return {audibleLowHz, std::min(audibleHighHz, highestBandFractionOfRate * sampleRate)};
}

double powerRatioDb(double power, double reference)
{
    // Negated comparisons let NaN take the floor too, along with zero and negative powers.
    if (!(power > 0.0) || !(reference > 0.0))
        return floorDb;
    return std::max(floorDb, 10.0 * std::log10(power / reference));
}

double sineReferencedDbfs(double power)
{
    constexpr double fullScaleSinePower = 0.5;
    return powerRatioDb(power, fullScaleSinePower);
}

ToneAnalysis::ToneAnalysis(const Spectrum& s, double tone, Band b)
    : spectrum(s), toneHz(tone), band(b), fundamental(s.tonePower(tone)),
      total(s.bandPower(b.lowHz, b.highHz))
{
}

double ToneAnalysis::totalDbfs() const
{
    return sineReferencedDbfs(total);
}

double ToneAnalysis::harmonicDbc(int harmonic) const
{
    return powerRatioDb(spectrum.tonePower(toneHz * harmonic), fundamental);
}

double ToneAnalysis::thdPlusNoiseDb() const
{
    // Leaving out the tone drops its whole main lobe, while the divisor keeps it, so the ratio
    // cannot exceed 0 dB.
    return powerRatioDb(spectrum.bandPower(band.lowHz, band.highHz, {toneHz}), total);
}

std::vector<double> ToneAnalysis::harmonicFrequenciesInBand() const
{
    // Also those just above the band whose main lobe reaches into it.
    const auto top = band.highHz + Spectrum::lobeHalfWidthBins * spectrum.binWidthHz();
    std::vector<double> harmonics;
    // The first entry is the tone itself, so the fundamental is left out together with its
    // harmonics.
    for (double f = toneHz; f <= top; f += toneHz)
        harmonics.push_back(f);
    return harmonics;
}

double ToneAnalysis::nonHarmonicDbc() const
{
    return powerRatioDb(spectrum.bandPower(band.lowHz, band.highHz, harmonicFrequenciesInBand()),
                        fundamental);
}
} // namespace velq::cli::measure
