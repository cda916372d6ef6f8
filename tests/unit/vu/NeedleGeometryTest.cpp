/*
 * Checks the memory layout, the exact comparison and the coordinate mapping of NeedleGeometry. The
 * first two tests reach the fields by index, so each one is covered without being named; the last
 * works one segment through by numbers.
 */
#include "vu/NeedleGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using velq::vu::NeedleGeometry;

namespace
{
/** Field i of a geometry, through its memory: the struct is exactly 19 floats in order. */
float& field(NeedleGeometry& g, int i)
{
    // Holds only while the struct has no padding, which the static_assert below ensures, and for i
    // below numFields.
    return reinterpret_cast<float*>(&g)[i];
}
} // namespace

TEST(VuNeedleGeometry, ClearedGeometryIsZeroWithAnIdentityMap)
{
    static_assert(sizeof(NeedleGeometry) == NeedleGeometry::numFields * sizeof(float));
    const NeedleGeometry cleared;
    const auto f = cleared.fields();
    // Fields 4 and 8 are the map's diagonal, mat00 and mat11, which are 1 in an identity.
    for (int i = 0; i < NeedleGeometry::numFields; ++i)
        EXPECT_EQ(f[(size_t)i], (i == 4 || i == 8) ? 1.0f : 0.0f) << "field " << i;
    EXPECT_TRUE(cleared.transform().isIdentity());
}

TEST(VuNeedleGeometry, EveryFieldCountsWithoutToleranceAndNanNeverMatches)
{
    NeedleGeometry base;
    // The values 10 to 28 are all different, so two swapped entries in fields() would show, and
    // all lie below 100, so nextafter steps upwards.
    for (int i = 0; i < NeedleGeometry::numFields; ++i)
        field(base, i) = 10.0f + (float)i;
    ASSERT_TRUE(base.sameShape(base));

    for (int i = 0; i < NeedleGeometry::numFields; ++i)
    {
        auto nudged = base;
        field(nudged, i) = std::nextafter(field(nudged, i), 100.0f);
        EXPECT_FALSE(base.sameShape(nudged)) << "field " << i;
        EXPECT_EQ(nudged.fields()[(size_t)i], field(nudged, i)) << "fields() order at " << i;

        auto broken = base;
        field(broken, i) = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(broken.sameShape(broken)) << "field " << i;
    }
}

TEST(VuNeedleGeometry, SegmentIsTransformedIntoTheLayer)
{
    NeedleGeometry g;
    g.frameX = 100.0f;
    g.frameY = 50.0f;
    // Rotate 90 degrees and scale 2: x' = -2y + 100, y' = 2x + 50.
    g.mat00 = 0.0f;
    g.mat01 = -2.0f;
    g.mat02 = 100.0f;
    g.mat10 = 2.0f;
    g.mat11 = 0.0f;
    g.mat12 = 50.0f;
    g.baseX = 10.0f;
    g.baseY = 20.0f;
    g.pivotX = 10.0f;
    g.pivotY = 18.0f;
    g.length = 5.0f;
    g.startAngle = 180.0f;
    g.endAngle = 90.0f;
    g.pivotDiameter = 4.0f;

    // Fraction 0: the tip is 5 units left of the pivot, (5, 18), which maps to (-36, 10) -
    // frame origin. Fraction 1 (and beyond): straight up, (10, 13) -> (-26, 20).
    const auto rest = g.segmentAt(0.0f);
    // The base (10, 20) maps to (60, 70); less the frame origin (100, 50) that is (-40, 20).
    EXPECT_NEAR(rest.getStartX(), -40.0f, 1e-4f);
    EXPECT_NEAR(rest.getStartY(), 20.0f, 1e-4f);
    EXPECT_NEAR(rest.getEndX(), -36.0f, 1e-4f);
    EXPECT_NEAR(rest.getEndY(), 10.0f, 1e-4f);
    const auto pinned = g.segmentAt(3.0f);
    EXPECT_NEAR(pinned.getEndX(), -26.0f, 1e-4f);
    EXPECT_NEAR(pinned.getEndY(), 20.0f, 1e-4f);
    // Centred on the mapped base (-40, 20). The diameter of 4 is taken as it is, without the map's
    // factor of 2, so it must already be in layer units.
    EXPECT_EQ(g.pivotSquare(), juce::Rectangle<float>(-42.0f, 18.0f, 4.0f, 4.0f));
}
