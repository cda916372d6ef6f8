/*
 * Turns one normalised drive into the gains and blends that the Grit character holds until the
 * next control update. The drive in dB passes through a knee, and the knee output is looked up in
 * a table to give the lab drive. Lab input gain and lab blend follow the lab drive, while the lab
 * level and tone blend follow the knee output. The auto-gain of the whole character is looked up
 * from the drive in dB itself. Nothing is stored between calls, so equal drives give equal values.
 */
#include "dsp/saturation/grit/GritControl.h"

#include "dsp/saturation/DriveRange.h"
#include "dsp/saturation/InterpolatedTable.h"

#include <algorithm>
#include <cmath>

namespace velq
{

namespace gritcontrol
{
namespace
{
// Entries per unit must match the table lengths: 18 units at 4 entries each plus the end point
// make 73, and at 2 entries each they make 37.
constexpr double referenceEntriesPerUnit = 4.0;
constexpr double autoGainEntriesPerUnit = 2.0;

// Lab input gain: three ramps in dB that open at V = 3, 6 and 12.
constexpr double firstStageDb = 1.6514267861010907;
constexpr double secondStageDb = 8.195101566750226;
// The three heights add up to about 17.84 dB, the lab input gain at a lab drive of 18.
constexpr double thirdStageDb = 7.991616328288705;

// The tail starts at (9, 15) and climbs by 1/3 per dB, so 18 dB gives 15 + 9 / 3 = 18 and the knee
// output stays inside the 0 to 18 range of the tables.
constexpr double kneeEndDb = 9.0;
constexpr double kneeEndValue = 15.0;
constexpr double kneeTailSlope = 1.0 / 3.0;

// Level of the lab branch relative to the legacy one grows with drive.
constexpr float compensationScale = 2.71f;
// At a normalised drive of 1 the compensation is 1 / 3.71, about 0.27. The lab level is divided by
// it and so grows 3.71 times on top of its table value.
constexpr float compensationExponent = 1.48f;

double decibelsToGain(double gainDb) noexcept
{
    return std::pow(10.0, gainDb / 20.0);
}

// A ramp is 0 below start, rises linearly over width and then holds heightDb. With v = 9, start =
// 6 and width = 6 it gives half of heightDb.
double rampDb(double v, double start, double width, double heightDb) noexcept
{
    return v >= start ? heightDb * std::min((v - start) / width, 1.0) : 0.0;
}

// Each ramp opens where the one before it is full, so the sum is continuous and only one ramp
// moves at a time. A lab drive of 9 gives 1.65 + 8.20 / 2, about 5.75 dB, which is a gain of about
// 1.94.
double labInputGainDb(double labDrive) noexcept
{
    return rampDb(labDrive, 3.0, 3.0, firstStageDb) + rampDb(labDrive, 6.0, 6.0, secondStageDb) +
           rampDb(labDrive, 12.0, 6.0, thirdStageDb);
}
} // namespace
} // namespace gritcontrol

namespace gritlab
{
// Indexed by the knee output times 4. The values rise throughout and stay below the knee output
// between the two ends: a knee output of 15 reads entry 60, about 10.2, and only 18 reaches 18.
const std::array<double, 73> referenceKnob = {0.0,
                                              0.23461807690322325,
                                              0.4692361538064465,
                                              0.7038542307096698,
                                              0.938472307612893,
                                              0.9858721196036344,
                                              1.0428093443202255,
                                              1.1037963316993595,
                                              1.1647833190784926,
                                              1.2257703064576264,
                                              1.2949288341965595,
                                              1.3694738824874777,
                                              1.444018930778396,
                                              1.5219435893448523,
                                              1.6100597158110797,
                                              1.698175842277307,
                                              1.791901606209125,
                                              1.8936378128600588,
                                              1.9953740195109924,
                                              2.1101900067825654,
                                              2.225629067569081,
                                              2.351969371306505,
                                              2.4812269794858537,
                                              2.6224229060198283,
                                              2.7671929587277577,
                                              2.9245649103567777,
                                              3.1492539487412508,
                                              3.424010706542087,
                                              3.684602175606441,
                                              3.937526212535365,
                                              4.186355297104919,
                                              4.433431399649302,
                                              4.680419363148987,
                                              4.928464756767041,
                                              5.178691995831659,
                                              5.4324235370493765,
                                              5.690952627529143,
                                              5.955391791970587,
                                              6.093083578064655,
                                              6.204940804008414,
                                              6.321417266963067,
                                              6.44100967668972,
                                              6.565148618781416,
                                              6.69371317441242,
                                              6.8279062951403375,
                                              6.9664827032477525,
                                              7.11316649387077,
                                              7.263374626355808,
                                              7.423900954273974,
                                              7.5908836110761575,
                                              7.764648874290624,
                                              7.949612214972221,
                                              8.14364615485291,
                                              8.347388903976162,
                                              8.562523680218378,
                                              8.790818455691994,
                                              9.034394611954689,
                                              9.294706678489453,
                                              9.573911779058438,
                                              9.873866085268364,
                                              10.1964384850834,
                                              10.54592536737755,
                                              10.926344771296623,
                                              11.340241449664184,
                                              11.790542910255338,
                                              12.29237979181611,
                                              12.851404150825113,
                                              13.471427944203594,
                                              14.167118479640052,
                                              14.949670670071553,
                                              15.839554114995684,
                                              16.8425513937558,
                                              18.0};

// Indexed by the knee output times 2, not by the drive in dB. Most of the rise lies at the top:
// entry 30, for a knee output of 15, holds 2.46 dB, and entry 36, for 18, holds 10.65 dB.
const std::array<double, 37> autoGainDb = {0.0,
                                           0.05018371752430362,
                                           0.09589755272542533,
                                           0.10543963808338219,
                                           0.11630305929957885,
                                           0.1275449878383128,
                                           0.13997654877468335,
                                           0.15325501982929346,
                                           0.16710582441492505,
                                           0.18173898233560948,
                                           0.1971846756754001,
                                           0.21293067862854542,
                                           0.22878255088006938,
                                           0.2428622434355674,
                                           0.2544854313756453,
                                           0.2692229522418774,
                                           0.2877456826988176,
                                           0.31117829012356424,
                                           0.3403219441972496,
                                           0.37680009770362766,
                                           0.42176676989334183,
                                           0.4773872048325636,
                                           0.5711417799018967,
                                           0.7080948779227079,
                                           0.8714972487048733,
                                           1.053358445999713,
                                           1.2175102520891539,
                                           1.4226105016241704,
                                           1.6843133882824013,
                                           2.0224232345661086,
                                           2.4643336591595606,
                                           3.043297707131778,
                                           3.8075579182389845,
                                           4.819137640503765,
                                           6.19348575909212,
                                           8.107906097612872,
                                           10.648512679540872};

// Value and slope agree where the three pieces meet, so turning the drive causes no jump or kink.
// Inputs below 0 or above 18 dB simply continue the straight pieces; keeping to the range is left
// to the caller.
double kneeCurve(double driveDb) noexcept
{
    using namespace gritcontrol;
    if (driveDb <= 1.0)
        return driveDb;
    // Beyond the knee the curve is a straight line, so 12 dB gives 15 + 3 / 3 = 16.
    if (driveDb >= kneeEndDb)
        return kneeEndValue + (driveDb - kneeEndDb) * kneeTailSlope;
    // Hermite basis over [1, 9]: from (1, 1) with slope 1 to (9, 15) with slope 1/3.
    const double s = (driveDb - 1.0) / 8.0;
    // s runs from 0 to 1 across the bend, and the basis polynomials below need only its square and
    // cube.
    const double s2 = s * s;
    const double s3 = s2 * s;
    // The four terms weigh the start value 1, the start slope, the end value and the end slope.
    // Slopes are scaled by the interval width of 8, which gives the factors 8 and 8/3, so a change
    // to kneeEndDb or kneeTailSlope has to be carried into these literals and into s. At 5 dB, s
    // is 0.5 and the terms are 0.5 + 1 + 7.5 - 0.33, about 8.67.
    return (2.0 * s3 - 3.0 * s2 + 1.0) + 8.0 * (s3 - 2.0 * s2 + s) +
           kneeEndValue * (3.0 * s2 - 2.0 * s3) + (8.0 / 3.0) * (s3 - s2);
}

} // namespace gritlab

namespace grithybrid
{
// Indexed by the drive in dB times 2, unlike the lab tables. The values fall throughout, so the
// character is turned down as it is driven harder: entry 18, for 9 dB, holds about -5.61 dB, a
// gain of about 0.52.
const std::array<double, 37> autoGainDb = {0.0,
                                           -0.2113777745730694,
                                           -0.45120778041977516,
                                           -0.7149795861992665,
                                           -0.9928666448646464,
                                           -1.2772336767407388,
                                           -1.5682095216074323,
                                           -1.889193937905743,
                                           -2.2020649500844343,
                                           -2.526824307588587,
                                           -2.857523101594202,
                                           -3.1938915554298966,
                                           -3.541016341434034,
                                           -3.8994109442852327,
                                           -4.252744533850951,
                                           -4.5919730621632535,
                                           -4.932670242698052,
                                           -5.2719790343454465,
                                           -5.605633727687494,
                                           -5.949399463482616,
                                           -6.287626414137011,
                                           -6.616618717526752,
                                           -6.948056278614147,
                                           -7.268651849113546,
                                           -7.577583293108723,
                                           -7.890323763814935,
                                           -8.18897632275247,
                                           -8.472098594130802,
                                           -8.763942363910768,
                                           -9.036422265674599,
                                           -9.288637162785633,
                                           -9.557500388055026,
                                           -9.801446407956405,
                                           -10.020756516067314,
                                           -10.25855957756229,
                                           -10.467534398759055,
                                           -10.64683190501802};
} // namespace grithybrid

// At a drive of 0 each table yields its first entry, 0, so all gains are 1 and both blends are 0,
// the same as the defaults of the struct.
GritControl GritControl::forDrive(float normalisedDrive) noexcept
{
    using namespace gritcontrol;
    const double d = normalisedDrive;
    const double driveDb = maxDriveDb * d;
    // Clamping first keeps the knee output between 0 and 18, the span its two tables cover.
    const double knee = gritlab::kneeCurve(std::clamp(driveDb, 0.0, maxDriveDb));
    // A NaN drive passes through std::clamp and the knee curve, so it is caught here. It becomes a
    // lab drive of 0, which means unity input gain and no wet share.
    const double labDrive =
        std::isfinite(knee)
            ? std::clamp(interpolateTable(gritlab::referenceKnob, knee, referenceEntriesPerUnit),
                         0.0, maxDriveDb)
            : 0.0;

    // This falls from 1 towards 0.27 as the drive rises; a drive of 0.5 gives about 1 / 1.97, or
    // 0.51. The test also keeps pow away from a negative base, for which a fractional exponent
    // would give NaN.
    const float compensation =
        normalisedDrive > 0.0f
            ? 1.0f / (compensationScale * std::pow(normalisedDrive, compensationExponent) + 1.0f)
            : 1.0f;

    GritControl control;
    control.labInputGain = decibelsToGain(labInputGainDb(labDrive));
    // The wet share is complete at a lab drive of 3, exactly where the first input gain ramp
    // opens. The lab model is therefore faded in at unity gain before it is driven any harder.
    control.labBlend = std::clamp(labDrive / 3.0, 0.0, 1.0);
    // Dividing by a compensation of at most 1 can only raise the level. A knee output of 15 with a
    // normalised drive of 0.5 gives 1.33 * 1.97, about 2.62.
    control.labLevel =
        decibelsToGain(interpolateTable(gritlab::autoGainDb, knee, autoGainEntriesPerUnit)) /
        static_cast<double>(compensation);
    // The shelf on the lab branch is fully in from a knee output of 6 upwards; an output of 1
    // gives a sixth of it. No lower limit is needed because the clamped drive keeps the knee
    // output at 0 or above.
    control.labToneBlend = std::min(knee / 6.0, 1.0);
    // This one reads driveDb rather than the knee output, because its table is laid out per dB of
    // drive.
    control.autoGain =
        decibelsToGain(interpolateTable(grithybrid::autoGainDb, driveDb, autoGainEntriesPerUnit));
    return control;
}

} // namespace velq
