#pragma once

namespace velq
{

/** Top of the "Drive" range in dB. The saturation stage works with the normalised drive,
    drive / maxDriveDb; the models' tables and knobs are indexed in dB from 0 to this. */
constexpr double maxDriveDb = 18.0;

/** Control values of the saturation characters are refreshed every this many samples. */
constexpr int controlInterval = 16;

} // namespace velq
