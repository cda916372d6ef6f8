/*
 * Measures the output level and the distortion plus noise of a 1 kHz sine, for each character,
 * drive and input level, with auto gain on and off. Each combination gets its own rig, spectrum
 * and analysis, which end in one row. The input levels come from request.levels, not from
 * levelDbfs. An empty oversampling request falls back to 4x.
 */
#include "measure/DistortionAnalysis.h"
#include "measure/Measurements.h"
#include "measure/ProcessorRig.h"

#include <cmath>

namespace velq::cli::measure
{
namespace
{
constexpr double thdToneHz = 1000.0;

double percentOfDb(double decibels)
{
    // The dB value is a power ratio, and dividing by 20 turns it into an amplitude ratio: -40 dB
    // is 1 % and -60 dB is 0.1 %.
    return 100.0 * std::pow(10.0, decibels / 20.0);
}
} // namespace

MeasurementTable measureThd(const MeasureRequest& request)
{
    const auto oversampling = request.oversampling.isEmpty() ? "4x" : request.oversampling;
    const auto band = Band::audibleAt(request.sampleRate);
    MeasurementTable table({"character", "drive_db", "auto_gain", "input_dbfs", "tone_hz",
                            "output_dbfs", "thd_n_db", "thd_n_percent", "rate_hz", "oversampling"});
    for (int character = 0; character < characterNames().size(); ++character)
        for (auto drive : request.drives)
            for (int autoGain : {1, 0})
                for (auto level : request.levels)
                {
                    auto setup = saturationSetup(character, drive, oversampling);
                    // Auto gain is set explicitly in both passes, so the rows do not depend on the
                    // parameter's default.
                    setup.add(juce::String(velq::ids::autoGain) + "=" + juce::String(autoGain));
                    ProcessorRig rig(request.sampleRate, setup);
                    const Spectrum spectrum(rig.steadySineOutput(thdToneHz, level, request.fftSize),
                                            request.sampleRate);
                    const ToneAnalysis tone(spectrum, thdToneHz, band);
                    // One value feeds both the decibel and the percent column, so the two agree.
                    const auto thdN = tone.thdPlusNoiseDb();
                    table.addRow({Cell::text(characterNames()[character]), Cell::number(drive, 1),
                                  Cell::number(autoGain, 0), Cell::number(level, 1),
                                  Cell::number(thdToneHz, 0), Cell::number(tone.totalDbfs(), 3),
                                  Cell::number(thdN, 2), Cell::number(percentOfDb(thdN), 5),
                                  Cell::number(request.sampleRate, 0), Cell::text(oversampling)});
                }
    return table;
}
} // namespace velq::cli::measure
