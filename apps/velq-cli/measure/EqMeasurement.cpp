/*
 * Measures the magnitude response of one shelf at a time by sending an impulse through the
 * processor. For each curve from eqCurves a new rig is set up, left to settle on silence, then hit
 * with a unit impulse. The output from the impulse onwards is evaluated at log-spaced frequencies,
 * one row for each. An empty oversampling request falls back to "off".
 */
#include "measure/Measurements.h"
#include "measure/ProcessorRig.h"
#include "measure/Spectrum.h"
#include "measure/TestSignals.h"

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
    bool low; // the low shelf, else the high one
    int cornerIndex;
    double gainDb;

    const char* name() const { return low ? "low" : "high"; }
    double cornerHz() const
    {
        const auto& table = low ? velq::lowShelfFrequenciesHz : velq::highShelfFrequenciesHz;
        return table[(std::size_t)cornerIndex];
    }
};

// Each corner is measured at +6 and -6 dB, and the default corner also at the five smaller steps,
// seven gains in all with none repeated. The low table's size sets the loop for both shelves, so
// the high table needs at least as many corners.
std::vector<ShelfCurve> eqCurves()
{
    std::vector<ShelfCurve> curves;
    for (const bool low : {true, false})
    {
        for (int index = 0; index < (int)velq::lowShelfFrequenciesHz.size(); ++index)
            for (auto gain : {shelfGainExtremeDb, -shelfGainExtremeDb})
                curves.push_back({low, index, gain});
        const auto defaultIndex = low ? velq::defaultLowFreqIndex : velq::defaultHighFreqIndex;
        for (auto gain : gainStepsAtDefaultCornerDb)
            curves.push_back({low, defaultIndex, gain});
    }
    return curves;
}

juce::StringArray eqAssignments(const ShelfCurve& curve, const juce::String& oversampling)
{
    using namespace velq::ids;
    const auto set = [](const char* base, double value)
    { return side(0, base) + "=" + juce::String(value); };
    // The other shelf is held at 0 dB so that the response shows this curve's shelf alone. The
    // corner is passed as an index into the choices, not in hertz.
    return {set(lowGain, curve.low ? curve.gainDb : 0.0),
            set(highGain, curve.low ? 0.0 : curve.gainDb),
            set(curve.low ? lowFreq : highFreq, curve.cornerIndex),
            renderOversamplingAssignment(oversampling)};
}

double magnitudeDb(std::complex<double> response)
{
    // The lower limit of 1e-15 keeps log10 away from zero and comes out as -300 dB.
    return 20.0 * std::log10(std::max(std::abs(response), 1e-15));
}
} // namespace

MeasurementTable measureEq(const MeasureRequest& request)
{
    const auto rate = request.sampleRate;
    const auto oversampling = request.oversampling.isEmpty() ? "off" : request.oversampling;
    const auto frequencies = logSpacedFrequencies(eqLowestHz, eqHighestHz, request.points);
    // At 48000 Hz this is 4800 samples of silence, and the whole signal is 4800 + 9600 = 14400
    // samples long.
    const auto settle = (int)(eqSettleSeconds * rate);
    const auto length = settle + (int)(impulseResponseSeconds * rate);

    MeasurementTable table({"shelf", "corner_hz", "gain_db", "frequency_hz", "magnitude_db",
                            "rate_hz", "oversampling"});
    for (const auto& curve : eqCurves())
    {
        ProcessorRig rig(rate, eqAssignments(curve, oversampling));
        const auto output = rig.process(delayedImpulse(settle, length));
        // Cutting off the settling time puts the impulse at index 0. Latency left in the response
        // only turns its phase, which the magnitude ignores.
        const std::vector<double> response(output.begin() + settle, output.end());
        for (auto f : frequencies)
            table.addRow({Cell::text(curve.name()), Cell::number(curve.cornerHz(), 0),
                          Cell::number(curve.gainDb, 1), Cell::number(f, 3),
                          Cell::number(magnitudeDb(responseAt(response, f, rate)), 4),
                          Cell::number(rate, 0), Cell::text(oversampling)});
    }
    return table;
}
} // namespace velq::cli::measure
