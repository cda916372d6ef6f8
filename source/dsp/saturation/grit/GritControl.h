#pragma once

#include "dsp/Nonblocking.h"

#include <array>

namespace velq
{

namespace gritlab
{
/** Knee from the drive in dB to the lab's internal drive: straight up to 1 dB, a cubic
    Hermite bend to (9, 15), then a slope of 1/3 up to (18, 18). */
double kneeCurve(double driveDb) noexcept VELQ_NONBLOCKING;

/** Drive of the lab model for a knee output, 0.25 steps from 0 to 18. */
extern const std::array<double, 73> referenceKnob;
/** Level of the lab branch in dB per knee output, 0.5 steps from 0 to 18. */
extern const std::array<double, 37> autoGainDb;
} // namespace gritlab

namespace grithybrid
{
/** Level compensation in dB of the blended Grit character per drive dB, 0.5 dB steps. */
extern const std::array<double, 37> autoGainDb;
} // namespace grithybrid

/** Control values of the Grit character for one normalised drive, refreshed every 16
    samples. */
struct GritControl
{
    double labInputGain = 1.0; // K, linear
    double labBlend = 0.0;     // P, wet share of the lab model
    double labLevel = 1.0;     // Lambda, level of the lab branch in the blend
    double labToneBlend = 0.0; // beta, how much of the vintage shelf the lab branch gets
    double autoGain = 1.0;     // G, compensation of the whole character

    static GritControl forDrive(float normalisedDrive) noexcept VELQ_NONBLOCKING;
};

} // namespace velq
