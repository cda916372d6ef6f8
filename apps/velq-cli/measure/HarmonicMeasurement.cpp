/*
 * Measures the levels of a 1 kHz sine's harmonics against its fundamental, for each character and
 * drive with the vintage parameter at 0 and at 1. One render and one Spectrum serve all harmonic
 * rows of a setup, since ToneAnalysis reads each harmonic from the same block. An empty
 * oversampling request falls back to 4x, and the name used is written to the rows.
 */
#include "measure/DistortionAnalysis.h"
#include "measure/Measurements.h"
#include "measure/ProcessorRig.h"

namespace velq::cli::measure
{
namespace
{
constexpr double harmonicToneHz = 1000.0;
constexpr int highestHarmonic = 11; // the ten products above the fundamental

const char* parityOf(int harmonic)
{
    return harmonic % 2 == 0 ? "even" : "odd";
}
} // namespace

MeasurementTable measureHarmonics(const MeasureRequest& request)
{
    const auto oversampling = request.oversampling.isEmpty() ? "4x" : request.oversampling;
    const auto band = Band::audibleAt(request.sampleRate);
    MeasurementTable table({"character", "drive_db", "vintage", "input_dbfs", "tone_hz", "harmonic",
                            "frequency_hz", "parity", "level_dbc", "rate_hz", "oversampling"});
    for (int character = 0; character < characterNames().size(); ++character)
        for (auto drive : request.drives)
            for (int vintage = 0; vintage < 2; ++vintage)
            {
                auto setup = saturationSetup(character, drive, oversampling);
                // saturationSetup makes no vintage entry, so it is added here before the rig
                // applies the list.
                setup.add(juce::String(velq::ids::vintage) + "=" + juce::String(vintage));
                ProcessorRig rig(request.sampleRate, setup);
                const Spectrum spectrum(
                    rig.steadySineOutput(harmonicToneHz, request.levelDbfs, request.fftSize),
                    request.sampleRate);
                const ToneAnalysis tone(spectrum, harmonicToneHz, band);
                // The band's top can end the rows early: at 48000 Hz all ten fit below 20000 Hz,
                // while at 22050 Hz the top is 9922.5 Hz and n stops at 9.
                for (int n = 2; n <= highestHarmonic && n * harmonicToneHz <= band.highHz; ++n)
                    table.addRow({Cell::text(characterNames()[character]), Cell::number(drive, 1),
                                  Cell::number(vintage, 0), Cell::number(request.levelDbfs, 1),
                                  Cell::number(harmonicToneHz, 0), Cell::number(n, 0),
                                  Cell::number(n * harmonicToneHz, 0), Cell::text(parityOf(n)),
                                  Cell::number(tone.harmonicDbc(n), 2),
                                  Cell::number(request.sampleRate, 0), Cell::text(oversampling)});
            }
    return table;
}
} // namespace velq::cli::measure
