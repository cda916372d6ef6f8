/*
 * Checks readout bubble placement and trim compensation as plain function calls, with no editor
 * open. A bubble's width comes from its text, and its rectangle from the anchor, that width, the
 * rack flag and the top bar's area. Trims come from captured values plus the input's present
 * value. Expected positions are literals, so a changed gap or canvas size fails here.
 */
#include "editor/ReadoutPlacement.h"
#include "editor/TrimCompensation.h"
#include "widgets/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using velq::editor::readout::bubbleBounds;

const juce::Rectangle<int> topBarArea{18, 14, 829, 48};

// Expected positions worked out by hand from the anchor: centred, 8 (rack) or 19 units
// above less 15, or 8 / 4 below when that would leave y <= 3, inside 865 x 874.
TEST(ReadoutPlacement, AboveBelowTopBarAndInsideTheCanvas)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> anchor;
        int width;
        bool inRack;
        juce::Rectangle<int> expected;
    };
    // The first case centres 80 units on x = 85, giving 45, with y = 81 - 19 - 15 = 47. The second
    // would land below at y = 58, but its anchor lies inside the top bar, so y is 4. The last
    // needs x = 1: the centre 20.5 rounds to 21 and half of 41 counts as 20; exact halves would
    // give 0.
    const Case cases[]{
        {"input knob, second bar", {70, 81, 30, 30}, 80, false, {45, 47, 80, 31}},
        {"preset button, top bar row", {180, 22, 200, 32}, 100, false, {230, 4, 100, 31}},
        {"rack knob, gap 8", {39, 203, 176, 176}, 70, true, {92, 180, 70, 31}},
        {"near the top edge goes below", {0, 20, 30, 30}, 60, false, {0, 54, 60, 31}},
        {"rack control near the top, gap 8 below", {400, 10, 40, 20}, 60, true, {390, 38, 60, 31}},
        {"top-left corner", {0, 0, 10, 10}, 90, false, {0, 14, 90, 31}},
        {"top-right corner", {855, 0, 10, 10}, 90, false, {775, 14, 90, 31}},
        {"bottom-right corner", {850, 860, 15, 14}, 120, true, {745, 837, 120, 31}},
        {"bottom-left corner", {0, 860, 14, 14}, 120, false, {0, 826, 120, 31}},
        {"below the canvas is pulled back", {400, 900, 20, 20}, 50, false, {385, 843, 50, 31}},
        {"too wide for the canvas", {400, 400, 20, 20}, 900, false, {0, 366, 865, 31}},
        {"half units round away from zero",
         {10.5f, 100.5f, 20.0f, 20.0f},
         41,
         false,
         {1, 67, 41, 31}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bubbleBounds(c.anchor, c.width, c.inRack, topBarArea), c.expected) << c.what;
}

// The bar ends at y = 62 and the first anchor at 80, so y = 40 - 19 - 15 = 6. The rack anchor
// gives 22 - 8 - 15 = -1, so it goes below: 54 + 8 = 62.
TEST(ReadoutPlacement, TopBarRowOnlyForControlsWhollyInsideTheBar)
{
    // Overlapping the bar's lower edge: an ordinary bubble above.
    EXPECT_EQ(bubbleBounds({180, 40, 100, 40}, 60, false, topBarArea).getY(), 6);
    // On the rack the top-bar row never applies.
    EXPECT_EQ(bubbleBounds({180, 22, 100, 32}, 60, true, topBarArea).getY(), 62);
}

TEST(ReadoutPlacement, WidthIsTheTextPlus22RoundedUp)
{
    const auto font = velq::ui::faceFont(16.5f, true);
    for (const juce::String text : {"", "0.0 dB", "Version and credits.", "116"})
        EXPECT_EQ(velq::editor::readout::bubbleWidthFor(text),
                  (int)std::ceil(font.getStringWidthFloat(text) + 22.0f))
            << text;
    EXPECT_EQ(velq::editor::readout::bubbleWidthFor(""), 22);
}

TEST(TrimCompensation, OppositeMoveClampedAndMeasuredFromTheCapture)
{
    const std::array<juce::Range<double>, 2> ranges{juce::Range<double>{-16.0, 16.0},
                                                    juce::Range<double>{-16.0, 16.0}};
    struct Case
    {
        velq::editor::TrimValues captured;
        double inputNow;
        std::array<double, 2> expected;
    };
    // Captured values are the input, then the two output trims. In the third case the input falls
    // by 3, so 15.5 would become 18.5 and stops at 16, while -3 still reaches 0: each trim is
    // clamped on its own.
    const Case cases[]{
        {{0.0, -2.0, 1.0}, 3.0, {-5.0, -2.0}},   // input up 3 dB
        {{0.0, -15.0, 0.0}, 4.0, {-16.0, -4.0}}, // stops at the bottom of the range
        {{1.0, 15.5, -3.0}, -2.0, {16.0, 0.0}},  // input down, stops at the top
        {{-4.0, 2.0, 2.0}, -4.0, {2.0, 2.0}},    // back where it began
    };
    for (const auto& c : cases)
    {
        const auto trims = velq::editor::compensatedOutputTrims(c.captured, c.inputNow, ranges);
        EXPECT_DOUBLE_EQ(trims[0], c.expected[0]);
        EXPECT_DOUBLE_EQ(trims[1], c.expected[1]);
    }
}
} // namespace
