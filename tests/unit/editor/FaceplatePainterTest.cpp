/*
 * Checks the angles and points of the knob scales by number, then runs the painting functions on
 * ordinary, tiny and empty areas, where finishing without a crash is the whole test.
 */
#include "editor/FaceplatePainter.h"

#include <gtest/gtest.h>

namespace faceplate = velq::editor::faceplate;

TEST(EditorFaceplate, SteppedScaleSpansTheKnobSweepAndSingleLabelsStandUp)
{
    // Eight labels share a sweep of 280 degrees in seven steps of 40, from 140 degrees left of
    // upright (360) to 140 degrees right of it. One label or none has no step to divide by and
    // stands at 360.
    EXPECT_FLOAT_EQ(faceplate::steppedLabelAngle(0, 8), 220.0f);
    EXPECT_FLOAT_EQ(faceplate::steppedLabelAngle(7, 8), 500.0f);
    EXPECT_FLOAT_EQ(faceplate::steppedLabelAngle(0, 1), 360.0f);
    EXPECT_FLOAT_EQ(faceplate::steppedLabelAngle(0, 0), 360.0f);

    const juce::Point<float> centre{100.0f, 100.0f};
    const auto up = faceplate::scalePoint(centre, 10.0f, 360.0f);
    EXPECT_NEAR(up.x, 100.0f, 1.0e-4f);
    EXPECT_NEAR(up.y, 90.0f, 1.0e-4f);
    const auto right = faceplate::scalePoint(centre, 10.0f, 90.0f); // clockwise from 12
    EXPECT_NEAR(right.x, 110.0f, 1.0e-4f);
    EXPECT_NEAR(right.y, 100.0f, 1.0e-4f);
}

TEST(EditorFaceplate, PaintsIntoAnyAreaWithoutFailing)
{
    faceplate::KnobBounds knobs; // all empty: scales are skipped
    for (auto size : {juce::Point<int>(829, 725), juce::Point<int>(1, 1), juce::Point<int>(0, 0)})
    {
        // The image is at least one pixel each way so that there is something to draw on; the
        // painter still receives the real size, zero included.
        juce::Image image(juce::Image::ARGB, juce::jmax(1, size.x), juce::jmax(1, size.y), true);
        juce::Graphics g(image);
        faceplate::paintFaceplate(g, size.x, size.y, knobs);
    }
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    juce::Graphics g(image);
    faceplate::paintSteppedScale(g, {50, 50, 100, 100}, {}); // no labels: one empty label
    faceplate::paintSteppedScale(g, {50, 50, 100, 100}, {"only"});
    SUCCEED();
}
