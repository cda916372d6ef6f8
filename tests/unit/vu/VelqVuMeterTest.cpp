/*
 * Checks when a VU meter paints its needle itself, when it hands the needle to native layers, and
 * that exactly one of the two shows it. The fixture starts with layers that refuse, so the
 * painting tests render the meter into an image and judge single pixels. The native tests set a
 * clock, let the layers accept and read the last update they were sent. Recorded needle repaints
 * link both halves: they show when the painted needle is moved, erased or brought back.
 */
#include "vu/VelqVuMeter.h"
#include "FakeNeedlePlatform.h"
#include "processor/VelqAudioProcessor.h"
#include "vu/VuScale.h"
#include "widgets/VelqReadoutBubble.h"

#include <gtest/gtest.h>

using namespace velq::vu;

namespace
{
/** A meter whose level is set by the test and whose needle repaints are counted. */
struct ProbeMeter : VelqVuMeter
{
    ProbeMeter(VelqAudioProcessor& p, std::unique_ptr<NeedlePlatform> platform)
        : VelqVuMeter(p, 0, std::move(platform))
    {
    }
    float deflection = 0.0f;
    std::vector<float> repaints;

    float readDeflection() const override { return deflection; }
    void repaintNeedleAt(float f) override
    {
        // Recorded in call order, so a move gives the old position first and the new one second;
        // the base call still does the real repaint.
        repaints.push_back(f);
        VelqVuMeter::repaintNeedleAt(f);
    }
};

struct VuMeterTest : ::testing::Test
{
    VelqAudioProcessor processor;
    velq::test::FakeDisplayLink::Log linkLog;
    // Declared before the meter, so the clock outlives the meter that is bound to it.
    NeedleClock clock{velq::test::FakeDisplayLink::factory(
        linkLog, 60.0, velq::test::FakeDisplayLink::neverTicks)};
    // Has to come before meter, whose initialiser takes over ownership of this pointer; the test
    // only observes the fake through it.
    velq::test::FakeLayers* platform = new velq::test::FakeLayers();
    ProbeMeter meter{processor, std::unique_ptr<NeedlePlatform>(platform)};

    void SetUp() override
    {
        meter.setBounds(0, 0, 286, 286);
        meter.setVisible(true);
        platform->layerBacked = false;
    }

    /** Puts the meter into a shown parent, with the clock and a layer that accepts it. */
    void placeIn(juce::Component& parent)
    {
        parent.setBounds(0, 0, 600, 600);
        parent.setVisible(true);
        // Components added to the parent after this lie in front of the meter and can cover its
        // needle.
        parent.addAndMakeVisible(meter);
        meter.setNeedleClock(&clock);
        platform->layerBacked = true;
    }

    // The image always has room for 286 units, so a smaller meter fills just a corner of it. The
    // transform carries the density into paint, where the face cache follows it: at scale 2, 286
    // units become 572 pixels.
    juce::Image paintAt(float pixelScale = 1.0f)
    {
        juce::Image image(juce::Image::ARGB, (int)(286 * pixelScale), (int)(286 * pixelScale),
                          true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(pixelScale));
        meter.paintEntireComponent(g, true);
        return image;
    }

    /** Colour on the needle's path, inside the printed ticks, at a scale position. */
    static juce::Colour nearTip(const juce::Image& image, float fraction)
    {
        const auto dial = VuDialGeometry::forSize(286, 286);
        // The point is in meter units, so the image must have been painted at scale 1.
        const auto p = dial.pointAt(fraction, dial.scaleRadius - 12.0f).roundToInt();
        return image.getPixelAt(p.x, p.y);
    }
};

bool isNeedleInk(juce::Colour c)
{
    // The alpha test is needed because a clear pixel has brightness 0 and would pass as ink. The
    // normal needle colour, 0xFF1F1A17, has a brightness of 31/255, about 0.12.
    return c.getBrightness() < 0.25f && c.getAlpha() > 200;
}
} // namespace

TEST_F(VuMeterTest, NeedleMovesOnlyForChangesAboveTheThreshold)
{
    meter.deflection = 1.0f;
    meter.updateLevel();
    ASSERT_EQ(meter.repaints.size(), 2u); // old and new needle box
    EXPECT_EQ(meter.repaints[0], 0.0f);
    EXPECT_FLOAT_EQ(meter.repaints[1], vuDeflectionToScaleFraction(1.0f));

    paintAt(); // the painted needle catches up
    EXPECT_FLOAT_EQ(meter.getShownFraction(), meter.getTargetFraction());
    meter.repaints.clear();
    // The two steps, 0.00009 and 0.0002 of full scale, lie on either side of the threshold, and
    // both are taken from the painted level of 1.0.
    meter.deflection = 1.0f + 0.00009f * fullScaleDeflection;
    meter.updateLevel();
    EXPECT_TRUE(meter.repaints.empty());
    meter.deflection = 1.0f + 0.0002f * fullScaleDeflection;
    meter.updateLevel();
    EXPECT_EQ(meter.repaints.size(), 2u);
}

TEST_F(VuMeterTest, PaintedNeedleFollowsTheLevel)
{
    meter.deflection = 0.0f;
    meter.updateLevel();
    auto image = paintAt();
    EXPECT_TRUE(isNeedleInk(nearTip(image, 0.0f)));
    EXPECT_FALSE(isNeedleInk(nearTip(image, 0.3f)));

    meter.deflection = 5.0f; // beyond full scale: right end stop
    meter.updateLevel();
    image = paintAt();
    EXPECT_TRUE(isNeedleInk(nearTip(image, 1.0f)));
    EXPECT_FALSE(isNeedleInk(nearTip(image, 0.0f)));
}

TEST_F(VuMeterTest, FaceIsRebuiltOnlyOnSizeOrDensityChange)
{
    paintAt();
    const auto first = meter.getFaceCache();
    ASSERT_TRUE(first.isValid());
    meter.deflection = 1.0f;
    meter.updateLevel();
    paintAt();
    // Comparing juce::Image objects tells whether they share the same pixel data, not whether they
    // look alike, so a rebuilt face would differ even with equal pixels. Holding on to the first
    // image also keeps its memory from being reused.
    EXPECT_TRUE(meter.getFaceCache() == first);

    paintAt(2.0f);
    const auto dense = meter.getFaceCache();
    EXPECT_FALSE(dense == first);
    EXPECT_EQ(dense.getWidth(), 572);
    paintAt(2.0f);
    EXPECT_TRUE(meter.getFaceCache() == dense);

    meter.setSize(200, 200);
    paintAt(2.0f);
    EXPECT_EQ(meter.getFaceCache().getWidth(), 400);
}

TEST_F(VuMeterTest, TinyMeterCollapsesWithoutFailing)
{
    meter.setSize(2, 2);
    meter.deflection = 1.0f;
    meter.updateLevel();
    paintAt();
    EXPECT_EQ(meter.getFaceCache().getWidth(), 2);
    meter.setSize(0, 0);
    paintAt();
    // At size zero there is no face to build, and the 2-pixel one from before must not be kept
    // either.
    EXPECT_FALSE(meter.getFaceCache().isValid());
}

TEST_F(VuMeterTest, NativeNeedleTakesOverAndFallsBackInTheSameCall)
{
    meter.setNeedleClock(&clock);
    platform->layerBacked = true;
    meter.syncNeedlePresentation(false);
    ASSERT_TRUE(meter.isNativeActive());
    // One box and not two: the layer draws the new position, so only the old painted needle has to
    // go.
    EXPECT_EQ(meter.repaints.size(), 1u); // erase the painted needle

    meter.repaints.clear();
    meter.deflection = 1.0f;
    meter.updateLevel();
    EXPECT_TRUE(meter.repaints.empty()); // the layer moves the needle
    const auto image = paintAt();
    EXPECT_FALSE(isNeedleInk(nearTip(image, meter.getTargetFraction())));
    // The shown fraction describes the painted needle only. As paint drew none, it stays at 0
    // while the target has moved on.
    EXPECT_EQ(meter.getShownFraction(), 0.0f);

    meter.setVisible(false);
    meter.syncNeedleGeometry(); // what the watcher does when a shown meter is hidden
    EXPECT_FALSE(meter.isNativeActive());
    // The painted needle has to come back, which takes one repaint at its position.
    EXPECT_EQ(meter.repaints.size(), 1u);
}

TEST_F(VuMeterTest, BypassColoursReachTheNativeNeedle)
{
    meter.setNeedleClock(&clock);
    platform->layerBacked = true;
    meter.syncNeedlePresentation(true);
    EXPECT_EQ(platform->updates.back().needleColour, 0xFF292524u);
    EXPECT_EQ(platform->updates.back().pivotColour, 0xFF232120u);
    // Only the colours differ from the call before, yet an update must be sent, or back() would
    // still return the bypass pair.
    meter.syncNeedlePresentation(false);
    EXPECT_EQ(platform->updates.back().needleColour, 0xFF1F1A17u);
    EXPECT_EQ(platform->updates.back().pivotColour, 0xFF161311u);
}

TEST_F(VuMeterTest, CoversDecideBetweenCutOutAndPaintedNeedle)
{
    juce::Component parent;
    placeIn(parent);
    const auto dial = VuDialGeometry::forSize(286, 286);
    // The meter sits at the parent's origin, so this point is valid in the parent's coordinates
    // too.
    const auto overScale = dial.pointAt(0.5f, dial.scaleRadius).roundToInt();

    VelqReadoutBubble bubble;
    parent.addAndMakeVisible(bubble);
    bubble.setBounds(overScale.x - 30, overScale.y - 15, 60, 31);
    EXPECT_TRUE(meter.presentNeedle());
    const auto hole = platform->updates.back().maskHoles.getBounds();
    // The hole may fall short of the bubble's bounds by up to one unit on each side.
    EXPECT_TRUE(hole.contains(bubble.getBounds().toFloat().reduced(1.0f))) << hole.toString();

    VelqReadoutBubble overlapping; // a second cover over the first one
    parent.addAndMakeVisible(overlapping);
    overlapping.setBounds(bubble.getBounds().translated(10, 5));
    // Each bubble alone could be cut out, but covers that overlap each other are refused. Once the
    // second is invisible it no longer counts.
    EXPECT_FALSE(meter.presentNeedle());
    overlapping.setVisible(false);
    EXPECT_TRUE(meter.presentNeedle());

    bubble.setAlpha(0.5f); // translucent: cannot be cut out
    EXPECT_FALSE(meter.presentNeedle());
    bubble.setAlpha(1.0f);

    juce::Component plain; // not a cover at all
    parent.addAndMakeVisible(plain);
    plain.setBounds(overScale.x, overScale.y, 10, 10);
    EXPECT_FALSE(meter.presentNeedle());
    // Outside the meter's 286 units, so even a component that cannot be cut out does no harm here.
    plain.setBounds(590, 590, 10, 10);
    EXPECT_TRUE(meter.presentNeedle());

    VelqVuMeter neighbour(processor, 1); // only its transparent margin overlaps
    parent.addAndMakeVisible(neighbour);
    // Starts at x = 170 and so reaches 116 units into the meter. It is judged by its plate, not
    // its bounds; by its bounds the native needle would be refused.
    neighbour.setBounds(170, 0, 286, 286); // bounds over the sweep, plate clear of it
    EXPECT_TRUE(meter.presentNeedle());
    parent.removeAllChildren();
}

TEST_F(VuMeterTest, AnyOtherComponentOverTheSweepForcesThePaintedNeedleInTheSameFrame)
{
    juce::Component parent;
    placeIn(parent);
    meter.syncNeedlePresentation(false);
    ASSERT_TRUE(meter.isNativeActive());
    meter.repaints.clear();

    juce::Label overlay; // not an OpaqueCover: what is under it cannot be cut out
    parent.addAndMakeVisible(overlay);
    // Covers x 130 to 160 and y 90 to 120, which lies within the needle's sweep.
    overlay.setBounds(130, 90, 30, 30);
    meter.syncNeedlePresentation(false);
    EXPECT_FALSE(meter.isNativeActive());
    EXPECT_EQ(meter.repaints.size(), 1u) << "the painted needle must show in this frame";
    EXPECT_TRUE(platform->hidden);
    // This was the only active needle, so hiding it also stops the link.
    EXPECT_FALSE(clock.isRunning());

    overlay.setVisible(false);
    meter.syncNeedlePresentation(false);
    EXPECT_TRUE(meter.isNativeActive());
    EXPECT_FALSE(platform->hidden);
    parent.removeAllChildren();
}

TEST_F(VuMeterTest, GeometryFollowsEveryTransformUpToTheHostView)
{
    struct ScaledDesktop : juce::Component
    {
        // Stands for a window scaled by the desktop. With the rack's 1.5 it gives a total factor
        // of 3.
        float getDesktopScaleFactor() const override { return 2.0f; }
    } top;
    juce::Component rack;
    top.setBounds(0, 0, 1000, 1000);
    top.setVisible(true);
    top.addAndMakeVisible(rack);
    rack.setBounds(20, 10, 500, 500);
    rack.setTransform(juce::AffineTransform::scale(1.5f));
    rack.addAndMakeVisible(meter);
    meter.setTopLeftPosition(30, 40);
    meter.setNeedleClock(&clock);
    platform->layerBacked = true;
    ASSERT_TRUE(meter.presentNeedle());

    // Meter point p lands at 2 * 1.5 * (rack position + meter position + p) in the host view.
    const auto& update = platform->updates.back();
    // The origin is 3 * (20 + 30) = 150 across and 3 * (10 + 40) = 150 down, and the side is 3 *
    // 286 = 858.
    const auto frame = juce::Rectangle<float>(150.0f, 150.0f, 858.0f, 858.0f);
    EXPECT_EQ(update.placement.frame, frame.withY(-frame.getY())); // the fake flips y
    // Line width and pivot size are plain lengths, so they have to be scaled by the same 3 as the
    // positions.
    EXPECT_FLOAT_EQ(update.lineWidth, 2.6f * 3.0f);
    const auto dial = VuDialGeometry::forSize(286, 286);
    EXPECT_NEAR(update.pivotSquare.getWidth(), 6.5f * 3.0f, 1e-4f);
    EXPECT_NEAR(update.pivotSquare.getCentreX(), 3.0f * dial.base.x, 1e-3f);
    EXPECT_NEAR(update.pivotSquare.getCentreY(), 3.0f * dial.base.y, 1e-3f);

    // At rest the needle lies along 137 degrees from the base, scaled like everything else.
    const auto segment = platform->stroke->segment();
    const auto theta = juce::degreesToRadians(137.0f);
    EXPECT_NEAR(segment.getEndX(), 3.0f * (dial.pivot.x + dial.needleLength * std::cos(theta)),
                1e-2f);
    // The sine is subtracted because y grows downwards while the angle is counted anticlockwise.
    EXPECT_NEAR(segment.getEndY(), 3.0f * (dial.pivot.y - dial.needleLength * std::sin(theta)),
                1e-2f);
    top.removeAllChildren();
    rack.removeAllChildren();
}
