/*
 * Compares the latency the processor reports with the delay found in its impulse response, for
 * each oversampling choice and sample rate. Only the oversampling is assigned; the other
 * parameters stay as the processor starts with them. The group delay comes from the response after
 * the settling time, so it counts from the impulse itself.
 */
#include "measure/Measurements.h"
#include "measure/ProcessorRig.h"
#include "measure/Spectrum.h"
#include "measure/TestSignals.h"

#include <cmath>
#include <complex>

namespace velq::cli::measure
{
namespace
{
constexpr double groupDelayProbeHz = 1000.0;
constexpr double latencySettleSeconds = 0.05;
constexpr double latencyResponseSeconds = 0.1;

/** -dphi/domega at the frequency, in samples, from the phase a hertz either side. */
double groupDelaySamples(const std::vector<double>& impulseResponse, double frequencyHz,
                         double sampleRate)
{
    constexpr double deltaHz = 1.0;
    const auto below = responseAt(impulseResponse, frequencyHz - deltaHz, sampleRate);
    const auto above = responseAt(impulseResponse, frequencyHz + deltaHz, sampleRate);
    // Dividing first gives the phase difference directly, so the phases need no unwrapping while
    // the delay stays under a quarter of a second. At 48000 Hz a pure delay of 48 samples gives
    // -0.01257 rad, which divided by -0.0002618 is 48 again.
    const auto phaseStep = std::arg(above / below);
    return -phaseStep / (twoPi * 2.0 * deltaHz / sampleRate);
}
} // namespace

MeasurementTable measureLatency(const MeasureRequest& request)
{
    MeasurementTable table(
        {"oversampling", "rate_hz", "latency_samples", "latency_ms", "group_delay_1khz_samples"});
    for (const auto& oversampling : oversamplingChoiceNames())
        for (auto rate : request.rates)
        {
            ProcessorRig rig(rate, {renderOversamplingAssignment(oversampling)});
            const auto settle = (int)(latencySettleSeconds * rate);
            const auto output =
                rig.process(delayedImpulse(settle, settle + (int)(latencyResponseSeconds * rate)));
            // Index 0 must be the impulse, or the settling samples would be counted as delay.
            const std::vector<double> response(output.begin() + settle, output.end());
            const auto latency = rig.latencySamples();
            table.addRow({Cell::text(oversampling), Cell::number(rate, 0), Cell::number(latency, 0),
                          Cell::number(1000.0 * latency / rate, 3),
                          Cell::number(groupDelaySamples(response, groupDelayProbeHz, rate), 2)});
        }
    return table;
}
} // namespace velq::cli::measure
