#pragma once

namespace velq
{

/** Top of the "Drive" range in dB. The saturation stage works with the normalised drive,
    drive / maxDriveDb; the models' tables and knobs are indexed in dB from 0 to this. */
constexpr double maxDriveDb = 18.0;

} // namespace velq
