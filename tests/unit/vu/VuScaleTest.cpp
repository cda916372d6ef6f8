/*
 * Checks the arithmetic of the VU meter without painting anything. A level is turned into a
 * fraction of the scale, the fraction into a needle angle or tip, and the needle into a box that
 * has to lie inside the component. The expected values come from formulas written out in the
 * tests, so a change to a layout constant has to be made here as well. The last test pins the
 * needle and pivot colours.
 */
#include "vu/VuScale.h"
#include "vu/NeedleColours.h"
#include "vu/VuDialGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velq::vu;

// Zero, negative and NaN levels all rest at 137 degrees, and levels past the end of the scale stop
// at 43. Level 1 is 1 / 1.4125 = 0.708 of the scale, which gives 137 - 94 * 0.708 = 70.45 degrees.
TEST(VuScale, NeedleAngleAtRestZeroVuAndFullScale)
{
    struct Case
    {
        float deflection, degrees;
    };
    // Independent oracle: 137 - 94 * min(level / 10^(3/20), 1).
    const Case cases[]{{0.0f, 137.0f},
                       {-1.0f, 137.0f},
                       {std::numeric_limits<float>::quiet_NaN(), 137.0f},
                       {1.0f, 137.0f - 94.0f / std::pow(10.0f, 0.15f)},
                       {1.4125f, 43.0f + 94.0f * (1.0f - 1.4125f / 1.4125375f)},
                       {1.4125375f, 43.0f},
                       {50.0f, 43.0f},
                       {std::numeric_limits<float>::infinity(), 43.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(needleAngleDegrees(vuDeflectionToScaleFraction(c.deflection)), c.degrees,
                    1.0e-3f)
            << c.deflection;
    EXPECT_NEAR(needleAngleDegrees(vuDeflectionToScaleFraction(1.0f)), 70.45f, 0.01f);
}

TEST(VuScale, FractionsOfPrintedVuValues)
{
    // -20 VU is a level of 0.1, and 0.1 / 1.4125 = 0.0708.
    EXPECT_NEAR(scaleFractionOfVu(-20.0f), 0.0708f, 1.0e-4f);
    EXPECT_NEAR(scaleFractionOfVu(0.0f), 0.708f, 1.0e-3f);
    EXPECT_NEAR(scaleFractionOfVu(3.0f), 1.0f, 1.0e-6f);
}

TEST(VuDialGeometry, DialOfTheEditorsMeterSize)
{
    const auto g = VuDialGeometry::forSize(286, 286);
    // The proportions apply to the 284 pixels left after a one pixel border on each side, so the
    // dial starts at 1 + 76.68 = 77.68.
    EXPECT_FLOAT_EQ(g.dial.getX(), 1.0f + 0.27f * 284.0f);
    EXPECT_FLOAT_EQ(g.dial.getWidth(), 0.46f * 284.0f);
    EXPECT_FLOAT_EQ(g.pivot.y, g.dial.getY() + 0.87f * g.dial.getHeight());
    EXPECT_FLOAT_EQ(g.needleLength, 0.62f * g.dial.getWidth() + 7.0f);
    const auto tip = g.needleTip(0.5f); // 90 degrees: straight up
    EXPECT_NEAR(tip.x, g.pivot.x, 1.0e-3f);
    EXPECT_NEAR(tip.y, g.pivot.y - g.needleLength, 1.0e-3f);
}

TEST(VuDialGeometry, NeedleBoxCoversTheNeedleAndStaysInsideTheMeter)
{
    const auto g = VuDialGeometry::forSize(286, 286);
    for (float f : {0.0f, 0.3f, 0.708f, 1.0f})
    {
        const auto box = g.needleBox(f);
        const auto tip = g.needleTip(f);
        EXPECT_TRUE(box.toFloat().contains(tip)) << f;
        EXPECT_TRUE(box.toFloat().contains(g.base)) << f;
        EXPECT_TRUE(juce::Rectangle<int>(0, 0, 286, 286).contains(box)) << f;
    }
    // A meter too small for its needle margin: the box is clamped to the component.
    const auto small = VuDialGeometry::forSize(10, 10);
    // By the formulas above the needle is about 9.3 pixels long here, nearly the whole component,
    // so its resting position reaches past the left edge unless the box is clamped.
    const auto box = small.needleBox(0.0f);
    EXPECT_GE(box.getX(), 0);
    EXPECT_GE(box.getY(), 0);
    EXPECT_LE(box.getRight(), 10);
    EXPECT_LE(box.getBottom(), 10);
    EXPECT_TRUE(VuDialGeometry::forSize(0, 0).needleBox(0.5f).isEmpty());
}

TEST(VuNeedleColours, NormalAndBypassedColours)
{
    const auto normal = NeedleColours::forBypass(false);
    const auto bypassed = NeedleColours::forBypass(true);
    EXPECT_EQ(normal.needle.getARGB(), 0xFF1F1A17u);
    EXPECT_EQ(normal.pivot.getARGB(), 0xFF161311u);
    EXPECT_EQ(bypassed.needle.getARGB(), 0xFF292524u);
    EXPECT_EQ(bypassed.pivot.getARGB(), 0xFF232120u);
}
