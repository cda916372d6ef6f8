/*
 * Tests the layout calculations for dropdowns, knobs and tooltips as plain functions from sizes to
 * rectangles and angles, with no component or drawing involved. Most of the cases sit where space
 * runs out or an index is out of range, since results there have to be clamped.
 */
#include "widgets/LookGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velq::test::lookGeometryTest
{

namespace geometry = velq::ui::geometry;

// At 60 pixels the field is 58 and 46 remain between the paddings. The chevron takes 18, and the
// text loses 18 on both sides to stay centred, leaving 10. At 22 pixels only 8 remain, so the
// chevron shrinks to 8 and the text to 0.
struct DropdownCase
{
    float componentWidth;
    float chevronWidth;
    float textWidth;
};

// The field of a flat bar is the component reduced by 1; the chevron box and the text
// area come out of the field reduced by 6 on each side.
TEST(DropdownLayout, ShrinksToZeroWithoutNegativeSizes)
{
    const DropdownCase cases[] = {
        {0.0f, 0.0f, 0.0f},    {5.0f, 0.0f, 0.0f},   {14.0f, 0.0f, 0.0f},   {22.0f, 8.0f, 0.0f},
        {60.0f, 18.0f, 10.0f}, {32.0f, 18.0f, 0.0f}, {62.0f, 18.0f, 12.0f}, {102.0f, 18.0f, 52.0f},
    };
    for (const auto& c : cases)
    {
        // Adds the component width to a failure message, since the checks do not mention it.
        SCOPED_TRACE(c.componentWidth);
        const auto field = juce::Rectangle<float>(c.componentWidth, 24.0f).reduced(1.0f);
        const auto layout = geometry::dropdownLayout(field);
        EXPECT_FLOAT_EQ(layout.chevronBox.getWidth(), c.chevronWidth);
        EXPECT_FLOAT_EQ(layout.textArea.getWidth(), c.textWidth);
        EXPECT_GE(layout.textArea.getWidth(), 0.0f);
        EXPECT_GE(layout.chevronBox.getWidth(), 0.0f);
        EXPECT_EQ(layout.textArea.getHeight(), field.getHeight());
    }
}

TEST(DropdownLayout, KeepsTextCentredAndChevronAtTheRight)
{
    const auto field = juce::Rectangle<float>(1.0f, 1.0f, 150.0f, 28.0f);
    const auto layout = geometry::dropdownLayout(field);
    // The text runs from 25 to 127 and so has its centre at 76, the centre of the field. Centring
    // within the space left of the chevron would move it.
    EXPECT_FLOAT_EQ(layout.textArea.getCentreX(), field.getCentreX());
    EXPECT_FLOAT_EQ(layout.chevronBox.getRight(), field.getRight() - 6.0f);
    EXPECT_FLOAT_EQ(layout.textArea.getX(), 1.0f + 6.0f + 18.0f);
}

// Brings an angle into the range above -180 up to 180 degrees, so that whole turns do not matter
// in a comparison: 219.6 becomes -140.4 and a full turn becomes 0. fmod keeps the sign of its
// input, hence a correction in both directions.
double degreesFromTwelve(float radians)
{
    auto degrees =
        std::fmod(static_cast<double>(radians) * 180.0 / juce::MathConstants<double>::pi, 360.0);
    if (degrees > 180.0)
        degrees -= 360.0;
    if (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

// With fewer than two items there is no range to divide, as the step would be 280.8 / (count - 1),
// so the knob points straight up. With eight items the step is about 40.1 degrees.
TEST(KnobComboAngle, PointsUpForFewItemsAndSpreadsOverTheSweep)
{
    EXPECT_FLOAT_EQ(geometry::knobComboAngle(0, 0), juce::MathConstants<float>::twoPi);
    EXPECT_FLOAT_EQ(geometry::knobComboAngle(1, 0), juce::MathConstants<float>::twoPi);
    EXPECT_FLOAT_EQ(geometry::knobComboAngle(1, -1), juce::MathConstants<float>::twoPi);

    // Eight items spread evenly from -140.4 to +140.4 degrees around 12 o'clock.
    for (int index = 0; index < 8; ++index)
        EXPECT_NEAR(degreesFromTwelve(geometry::knobComboAngle(8, index)),
                    -140.4 + 280.8 * index / 7.0, 1e-3)
            << index;

    // An index outside the list is held to the nearest end: -1, meaning no selection, acts as 0,
    // and 42 acts as 7.
    EXPECT_FLOAT_EQ(geometry::knobComboAngle(8, -1), geometry::knobComboAngle(8, 0));
    EXPECT_FLOAT_EQ(geometry::knobComboAngle(8, 42), geometry::knobComboAngle(8, 7));
    // The angle grows with the index so the picture turns clockwise through the items.
    EXPECT_LT(geometry::knobComboAngle(8, 0), geometry::knobComboAngle(8, 7));
}

TEST(RotaryKnob, TextBoxTakesTheBottomTwentyTwoPixels)
{
    const auto plain = geometry::rotaryKnob({0, 0, 100, 100}, false);
    EXPECT_EQ(plain.centre, juce::Point<float>(50.0f, 50.0f));
    // The diameter is the shorter side less 16.
    EXPECT_FLOAT_EQ(plain.diameter, 84.0f);

    const auto withText = geometry::rotaryKnob({0, 0, 100, 100}, true);
    EXPECT_EQ(withText.centre, juce::Point<float>(50.0f, 39.0f));
    // With the text box 78 pixels of height remain, so the centre is at 39 and the diameter is 78
    // - 16 = 62.
    EXPECT_FLOAT_EQ(withText.diameter, 62.0f);

    // Here 30 - 22 leaves 8 pixels, less than the margin of 16, and the diameter stops at 0.
    const auto tiny = geometry::rotaryKnob({10, 10, 12, 30}, true);
    EXPECT_FLOAT_EQ(tiny.diameter, 0.0f);
}

struct TooltipCase
{
    const char* name;
    juce::Point<int> pointer;
    juce::Rectangle<int> parent;
    juce::Rectangle<int> expected;
};

// The tip is centred on the pointer, 400 - 61 = 339, and ends 2 pixels above it, 300 - 2 - 31 =
// 267. If that starts above the parent it goes 8 pixels below the pointer instead. Afterwards it
// is moved inside the parent, for example to 800 - 122 = 678 at the right edge, and cut to the
// parent's size when it is larger.
TEST(TooltipBounds, StaysInsideTheParentArea)
{
    const juce::Rectangle<int> screen{0, 0, 800, 600};
    const juce::Rectangle<int> offsetParent{100, 50, 400, 300};
    // A text 100 pixels wide gives a tooltip of 122 x 31.
    const TooltipCase cases[] = {
        {"centre: above the pointer", {400, 300}, screen, {339, 267, 122, 31}},
        {"near the top: below the pointer", {400, 20}, screen, {339, 28, 122, 31}},
        {"exactly fits above", {400, 33}, screen, {339, 0, 122, 31}},
        {"near the right: pushed left", {790, 300}, screen, {678, 267, 122, 31}},
        {"near the left: pushed right", {10, 300}, screen, {0, 267, 122, 31}},
        {"near the bottom: pushed up", {400, 599}, screen, {339, 566, 122, 31}},
        {"offset parent, near its top", {200, 60}, offsetParent, {139, 68, 122, 31}},
        {"offset parent, past its right", {495, 200}, offsetParent, {378, 167, 122, 31}},
        {"parent narrower than the tip", {50, 300}, {0, 0, 80, 600}, {0, 267, 80, 31}},
        {"parent lower than the tip", {50, 10}, {0, 0, 800, 20}, {0, 0, 122, 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometry::tooltipBounds(100.0f, c.pointer, c.parent), c.expected);
    }
}

// 100.2 + 22 = 122.2 has to become 123, because rounding to the nearest pixel could cut off the
// text.
TEST(TooltipBounds, RoundsTheWidthUp)
{
    EXPECT_EQ(geometry::tooltipBounds(100.2f, {400, 300}, {0, 0, 800, 600}).getWidth(), 123);
}

} // namespace velq::test::lookGeometryTest
