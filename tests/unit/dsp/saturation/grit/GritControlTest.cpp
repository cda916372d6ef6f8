#include "dsp/saturation/grit/GritControl.h"
#include "unit/dsp/DspTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace velq::dsptest::grit_control
{
namespace
{

TEST(GritControl, KneeCurveHitsItsCornersSmoothly)
{
    EXPECT_DOUBLE_EQ(gritlab::kneeCurve(0.5), 0.5);
    EXPECT_DOUBLE_EQ(gritlab::kneeCurve(1.0), 1.0);
    EXPECT_NEAR(gritlab::kneeCurve(9.0), 15.0, 1e-12);
    EXPECT_NEAR(gritlab::kneeCurve(18.0), 18.0, 1e-12);

    // Value and slope are continuous where the pieces join (slope 1 at 1, 1/3 at 9).
    const double h = 1e-6;
    for (const auto& [joint, slope] : {std::pair{1.0, 1.0}, std::pair{9.0, 1.0 / 3.0}})
    {
        EXPECT_NEAR(gritlab::kneeCurve(joint + h) - gritlab::kneeCurve(joint - h), 0.0, 3e-6);
        EXPECT_NEAR((gritlab::kneeCurve(joint + h) - gritlab::kneeCurve(joint)) / h, slope, 1e-5);
        EXPECT_NEAR((gritlab::kneeCurve(joint) - gritlab::kneeCurve(joint - h)) / h, slope, 1e-5);
    }
}

TEST(GritControl, FullDriveOpensTheLabCompletely)
{
    const auto control = GritControl::forDrive(1.0f);
    EXPECT_NEAR(toDb(control.labInputGain), 17.84, 0.005);
    EXPECT_DOUBLE_EQ(control.labBlend, 1.0);
    EXPECT_DOUBLE_EQ(control.labToneBlend, 1.0);
    EXPECT_NEAR(toDb(control.autoGain), -10.64683190501802, 1e-9);
    // Lab level: +10.6485 dB over the compensation 1 / (2.71 + 1).
    EXPECT_NEAR(control.labLevel, std::pow(10.0, 10.648512679540872 / 20.0) * 3.71, 1e-5);
}

TEST(GritControl, NoDriveLeavesTheLabClosed)
{
    const auto control = GritControl::forDrive(0.0f);
    EXPECT_DOUBLE_EQ(control.labInputGain, 1.0);
    EXPECT_DOUBLE_EQ(control.labBlend, 0.0);
    EXPECT_DOUBLE_EQ(control.labLevel, 1.0);
    EXPECT_DOUBLE_EQ(control.labToneBlend, 0.0);
    EXPECT_DOUBLE_EQ(control.autoGain, 1.0);
}

TEST(GritControl, HalfDriveFollowsKneeAndReferenceTable)
{
    // 9 dB of drive: knee 15 -> reference entry 60 (10.1964384850834): the first gain ramp
    // is fully open, the second partly, the third (from 12) not yet.
    const auto control = GritControl::forDrive(0.5f);
    const double v = 10.1964384850834;
    const double expectedDb = 1.6514267861010907 + 8.195101566750226 * (v - 6.0) / 6.0;
    EXPECT_NEAR(toDb(control.labInputGain), expectedDb, 1e-9);
    EXPECT_DOUBLE_EQ(control.labBlend, 1.0);
    EXPECT_NEAR(toDb(control.autoGain), -5.605633727687494, 1e-9);
}

TEST(GritControl, LowDriveBlendsTheLabPartly)
{
    // 2 dB: the knee is already above the drive, the lab drive V is still below 3, so the
    // lab gain stays at 0 dB while the lab is partly blended in.
    const float d = 2.0f / 18.0f;
    const auto control = GritControl::forDrive(d);
    const double knee = gritlab::kneeCurve(18.0 * double(d));
    EXPECT_GT(knee, 2.0);
    EXPECT_DOUBLE_EQ(control.labInputGain, 1.0);
    EXPECT_GT(control.labBlend, 0.0);
    EXPECT_LT(control.labBlend, 1.0);
    EXPECT_NEAR(control.labToneBlend, knee / 6.0, 1e-12);
}

} // namespace
} // namespace velq::dsptest::grit_control
