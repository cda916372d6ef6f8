#pragma once

#include <vector>

namespace velq::cli::measure
{
inline constexpr double twoPi = 6.283185307179586476925286766559;

/** A sine of the given peak level in dBFS (0 dBFS = peak 1.0), starting at phase 0. */
std::vector<float> sineWave(double frequencyHz, double peakDbfs, double sampleRate, int length);

/** A unit impulse after the given number of silent samples, then silence. */
std::vector<float> delayedImpulse(int silentSamples, int length);

/** Frequencies from low to high, evenly spaced on a logarithmic axis. */
std::vector<double> logSpacedFrequencies(double lowHz, double highHz, int count);

/** Linear gain of a level in decibels. */
double decibelsToGain(double decibels);
} // namespace velq::cli::measure
