/*
 * Measures how much signal lands off a tone's harmonics, for each mix of character, drive,
 * oversampling choice and tone. Each mix gives one row: a rig renders a settled sine, a Spectrum
 * turns the block into bin powers, and ToneAnalysis compares what is left over with the
 * fundamental. The oversampling names come from the choice list, so request.oversampling is not
 * read.
 */
#include "measure/DistortionAnalysis.h"
#include "measure/Measurements.h"
#include "measure/ProcessorRig.h"

namespace velq::cli::measure
{
MeasurementTable measureAlias(const MeasureRequest& request)
{
    const auto band = Band::audibleAt(request.sampleRate);
    MeasurementTable table({"character", "drive_db", "oversampling", "input_dbfs", "tone_hz",
                            "non_harmonic_dbc", "rate_hz"});
    for (int character = 0; character < characterNames().size(); ++character)
        for (auto drive : request.drives)
            for (const auto& oversampling : oversamplingChoiceNames())
                for (auto toneHz : request.tones)
                {
                    // A rig is built per row, so no filter or smoother state carries over from the
                    // row before.
                    ProcessorRig rig(request.sampleRate,
                                     saturationSetup(character, drive, oversampling));
                    const Spectrum spectrum(
                        rig.steadySineOutput(toneHz, request.levelDbfs, request.fftSize),
                        request.sampleRate);
                    const ToneAnalysis tone(spectrum, toneHz, band);
                    table.addRow({Cell::text(characterNames()[character]), Cell::number(drive, 1),
                                  Cell::text(oversampling), Cell::number(request.levelDbfs, 1),
                                  Cell::number(toneHz, 1), Cell::number(tone.nonHarmonicDbc(), 2),
                                  Cell::number(request.sampleRate, 0)});
                }
    return table;
}
} // namespace velq::cli::measure
