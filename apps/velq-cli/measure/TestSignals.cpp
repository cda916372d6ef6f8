/*
 * Generates the sines, impulses and frequency grids that the measurements feed in or evaluate at.
 * The functions keep no state, so equal arguments give equal signals.
 */
#include "measure/TestSignals.h"

#include <cmath>

namespace velq::cli::measure
{
double decibelsToGain(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

std::vector<float> sineWave(double frequencyHz, double peakDbfs, double sampleRate, int length)
{
    const auto peak = decibelsToGain(peakDbfs);
    std::vector<float> samples((std::size_t)length);
    // fmod keeps the sine's argument within one turn: 1000 Hz at 48000 Hz and n = 50 gives 50000
    // mod 48000 = 2000, or 1/24 of a cycle.
    for (int n = 0; n < length; ++n)
        // The phase from the sample index, not accumulated, so it never drifts.
        samples[(std::size_t)n] =
            (float)(peak * std::sin(twoPi * std::fmod(frequencyHz * n, sampleRate) / sampleRate));
    return samples;
}

std::vector<float> delayedImpulse(int silentSamples, int length)
{
    std::vector<float> samples((std::size_t)length, 0.0f);
    // A position outside the signal leaves it silent.
    if (silentSamples >= 0 && silentSamples < length)
        samples[(std::size_t)silentSamples] = 1.0f;
    return samples;
}

std::vector<double> logSpacedFrequencies(double lowHz, double highHz, int count)
{
    std::vector<double> frequencies;
    for (int i = 0; i < count; ++i)
    {
        // A single point falls on lowHz instead of dividing by zero. With 241 points from 20 Hz to
        // 20 kHz, index 80 is 200 Hz.
        const auto fraction = count > 1 ? (double)i / (double)(count - 1) : 0.0;
        frequencies.push_back(lowHz * std::pow(highHz / lowHz, fraction));
    }
    return frequencies;
}
} // namespace velq::cli::measure
