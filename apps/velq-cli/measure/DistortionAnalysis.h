#pragma once

#include "measure/Spectrum.h"

namespace velq::cli::measure
{
/** The band distortion is judged in: the audible range, cut at Nyquist. */
struct Band
{
    double lowHz = 20.0;
    double highHz = 20000.0;

    static Band audibleAt(double sampleRate);
};

/** Decibels of a power ratio, floored far below anything measurable instead of -inf. */
double powerRatioDb(double power, double reference);

/** Level in dBFS of a mean-square power, where a full-scale sine is 0 dBFS. */
double sineReferencedDbfs(double power);

/** What a steady sine of a known frequency came out as. */
class ToneAnalysis
{
public:
    ToneAnalysis(const Spectrum& spectrum, double toneHz, Band band);

    /** Output level of everything in the band in dBFS. */
    double totalDbfs() const;
    /** Level of harmonic n (2 = second) relative to the fundamental, in dBc. */
    double harmonicDbc(int harmonic) const;
    /** Everything in the band but the fundamental, relative to all of the band (AES17). */
    double thdPlusNoiseDb() const;
    /** Everything in the band that is neither the tone nor one of its harmonics (aliases
        folded back from above Nyquist, and noise), relative to the fundamental, in dBc. */
    double nonHarmonicDbc() const;

private:
    std::vector<double> harmonicFrequenciesInBand() const;

    const Spectrum& spectrum;
    double toneHz;
    Band band;
    double fundamental, total;
};
} // namespace velq::cli::measure
