/*
 * Measures the magnitude response of the low and the high shelf through the processor. eqCurves
 * lists the settings; measureEq gives each its own rig, feeds it one late impulse and evaluates
 * the spectrum of what follows at log-spaced frequencies, one table row for each.
 */
#include "Measurements.h"
#include "ProcessorRig.h"
#include "Spectrum.h"
#include "TestSignals.h"

#include "processor/ParameterLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace velq::cli::measure
{
namespace
{
constexpr double eqLowestHz = 20.0, eqHighestHz = 20000.0;
constexpr double eqSettleSeconds = 0.1; // the gain smoothers glide for 20 ms
// The slowest shelf (74 Hz, +6 dB) decays below -300 dB within this.
constexpr double impulseResponseSeconds = 0.2;
constexpr double shelfGainExtremeDb = 6.0;
constexpr std::array<double, 5> gainStepsAtDefaultCornerDb{-4.0, -2.0, 0.0, 2.0, 4.0};

struct ShelfCurve
{
    const char* shelf; // "low" or "high"
    int cornerIndex;
    double gainDb;
};

// For each shelf, every corner at +6 and -6 dB, then five gains at the default corner. With four
// corners that would make 2 * (4 * 2 + 5) = 26 curves.
std::vector<ShelfCurve> eqCurves()
{
    std::vector<ShelfCurve> curves;
    for (const auto* shelf : {"low", "high"})
    {
        // The low table's size serves both shelves, so the high table needs at least as many
        // entries: cornerHz looks up the same index there.
        for (int index = 0; index < (int)velq::lowShelfFrequenciesHz.size(); ++index)
            for (auto gain : {shelfGainExtremeDb, -shelfGainExtremeDb})
                curves.push_back({shelf, index, gain});
        const auto defaultIndex =
            juce::String(shelf) == "low" ? velq::defaultLowFreqIndex : velq::defaultHighFreqIndex;
        for (auto gain : gainStepsAtDefaultCornerDb)
            curves.push_back({shelf, defaultIndex, gain});
    }
    return curves;
}

double cornerHz(const ShelfCurve& curve)
{
    const auto& table = juce::String(curve.shelf) == "low" ? velq::lowShelfFrequenciesHz
                                                           : velq::highShelfFrequenciesHz;
    return table[(std::size_t)curve.cornerIndex];
}

// The other shelf stays at 0 dB, so the curve shows one shelf alone. The corner is passed as an
// index into its table, not in hertz.
juce::StringArray eqAssignments(const ShelfCurve& curve, const juce::String& oversampling)
{
    const bool low = juce::String(curve.shelf) == "low";
    return {"aLowGain=" + juce::String(low ? curve.gainDb : 0.0),
            "aHighGain=" + juce::String(low ? 0.0 : curve.gainDb),
            juce::String(low ? "aLowFreq=" : "aHighFreq=") + juce::String(curve.cornerIndex),
            renderOversamplingAssignment(oversampling)};
}

double magnitudeDb(std::complex<double> response)
{
    // The floor of 1e-15 is -300 dB and keeps log10 from giving minus infinity on silence, which
    // the table would write as null.
    return 20.0 * std::log10(std::max(std::abs(response), 1e-15));
}
} // namespace

MeasurementTable measureEq(const MeasureRequest& request)
{
    const auto rate = request.sampleRate;
    const auto oversampling = request.oversampling.isEmpty() ? "off" : request.oversampling;
    const auto frequencies = logSpacedFrequencies(eqLowestHz, eqHighestHz, request.points);
    const auto settle = (int)(eqSettleSeconds * rate);
    const auto length = settle + (int)(impulseResponseSeconds * rate);

    MeasurementTable table({"shelf", "corner_hz", "gain_db", "frequency_hz", "magnitude_db",
                            "rate_hz", "oversampling"});
    for (const auto& curve : eqCurves())
    {
        // A fresh rig keeps the filter state and gliding gains of one curve out of the next.
        ProcessorRig rig(rate, eqAssignments(curve, oversampling));
        const auto output = rig.process(delayedImpulse(settle, length));
        // At 48 kHz the signal is 14400 samples long; dropping the 4800 for settling leaves 9600
        // of response.
        const std::vector<double> response(output.begin() + settle, output.end());
        for (auto f : frequencies)
            table.addRow({Cell::text(curve.shelf), Cell::number(cornerHz(curve), 0),
                          Cell::number(curve.gainDb, 1), Cell::number(f, 3),
                          Cell::number(magnitudeDb(responseAt(response, f, rate)), 4),
                          Cell::number(rate, 0), Cell::text(oversampling)});
    }
    return table;
}
} // namespace velq::cli::measure
