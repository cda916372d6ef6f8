#pragma once

#include "measure/MeasurementTable.h"

#include <vector>

namespace velq::cli::measure
{
/** What to measure; every kind reads the fields it needs. */
struct MeasureRequest
{
    double sampleRate = 48000.0;
    juce::String oversampling;  // "off", "2x", "4x", "8x"; empty: the kind's own choice
    int points = 241;           // eq: frequencies from 20 Hz to 20 kHz
    int fftSize = 32768;        // analysis block of the tone measurements
    double levelDbfs = 0.0;     // harmonics, alias: sine peak level
    std::vector<double> levels; // thd: sine peak levels
    std::vector<double> drives; // harmonics, thd, alias: drive in dB
    std::vector<double> tones;  // alias: tone frequencies
    std::vector<double> rates;  // latency: sample rates
};

MeasurementTable measureEq(const MeasureRequest& request);
MeasurementTable measureHarmonics(const MeasureRequest& request);
MeasurementTable measureThd(const MeasureRequest& request);
MeasurementTable measureAlias(const MeasureRequest& request);
MeasurementTable measureLatency(const MeasureRequest& request);
} // namespace velq::cli::measure
