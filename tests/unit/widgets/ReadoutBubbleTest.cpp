/*
 * Checks that the area the bubble reports as opaque agrees with what it paints. The shape is read
 * at several sizes, then the bubble is painted to an image and its pixels are compared with that
 * shape, with and without room for text.
 */
#include "WidgetTestSupport.h"

#include "widgets/VelqReadoutBubble.h"

namespace velq::test::bubbleTest
{

using velq::test::coloursClose;

class ReadoutBubbleTest : public velq::test::GuiTest
{
protected:
    VelqReadoutBubble bubble;
};

// The shape is the component less one pixel on each side, so 120 by 31 gives 118 by 29. Sizes too
// small for that border give an empty shape at (1, 1), never a negative one.
TEST_F(ReadoutBubbleTest, OpaqueShapeIsThePaintedPill)
{
    bubble.setSize(2, 2);
    const auto tiny = bubble.opaqueShape();
    EXPECT_EQ(tiny.bounds, juce::Rectangle<float>(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(tiny.cornerSize, 5.0f);

    bubble.setSize(0, 0);
    EXPECT_EQ(bubble.opaqueShape().bounds, juce::Rectangle<float>(1.0f, 1.0f, 0.0f, 0.0f));

    bubble.setSize(120, 31);
    EXPECT_EQ(bubble.opaqueShape().bounds, juce::Rectangle<float>(1.0f, 1.0f, 118.0f, 29.0f));
}

// The corners have a radius of 5 and start at 1, so from column 6 to 113 they play no part. ASSERT
// ends the test at the first bad pixel instead of reporting up to 2160.
TEST_F(ReadoutBubbleTest, PaintsOpaqueInsideTheShapeOnly)
{
    bubble.setSize(120, 31);
    bubble.text = "+3.5 dB";
    const auto image = velq::test::paintWholeComponent(bubble);

    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(119, 15).getAlpha(), 0);
    // Inside the rounded rectangle (clear of the corners) every pixel is fully opaque.
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 114; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 255) << x << "," << y;

    bool sawText = false;
    // Text is found by one bright pixel on the middle row, as the pill itself is nearly black.
    for (int x = 8; x < 112 && !sawText; ++x)
        sawText = image.getPixelAt(x, 15).getBrightness() > 0.5f;
    EXPECT_TRUE(sawText);
}

// A 14 pixel bubble has no room for its text and the wide one has none to show. In both cases the
// middle row must be plain ink from edge to edge.
TEST_F(ReadoutBubbleTest, NarrowOrEmptyBubbleDrawsOnlyThePill)
{
    for (const auto& [width, text] : {std::pair{14, juce::String("12.0 dB")}, {80, juce::String()}})
    {
        bubble.setSize(width, 31);
        bubble.text = text;
        const auto image = velq::test::paintWholeComponent(bubble);
        for (int x = 1; x < width - 1; ++x)
            EXPECT_TRUE(coloursClose(image.getPixelAt(x, 15), juce::Colour(0xFF111111))) << x;
    }
}

} // namespace velq::test::bubbleTest
