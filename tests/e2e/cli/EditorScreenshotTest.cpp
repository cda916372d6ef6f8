/*
 * Runs the command-line screenshot command as a separate process and checks the picture it writes
 * by sampling single pixels. Each test passes options to screenshot, which returns the exit code,
 * the printed output and the decoded image, then tests colours or brightness at known points of an
 * 865-unit-wide canvas. Comparisons against a second picture, plain or not bypassed, show that an
 * option caused the change.
 */
#include "support/CliRunner.h"
#include "vu/VuDialGeometry.h"
#include "vu/VuScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct Shot
{
    // Starts at a failing value, so a Shot that was never filled in cannot pass for a successful
    // run.
    int exitCode = -1;
    juce::String output;
    juce::Image image;
};

Shot screenshot(const juce::StringArray& options)
{
    const auto file = juce::File::createTempFile(".png");
    juce::StringArray arguments{"screenshot", file.getFullPathName()};
    arguments.addArray(options);
    const auto run = velq::test::runVelqCli(arguments);
    Shot shot;
    shot.output = run.output;
    shot.exitCode = run.exitCode;
    // Decoding comes before the delete below. When the command wrote no picture, the image is
    // simply invalid, so tests check the exit code first.
    shot.image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return shot;
}

/** Pixel at a point of the design canvas, in a picture of the given width. */
juce::Colour at(const juce::Image& image, int x, int y)
{
    // Width alone sets the scale for both axes: at 1298 pixels it is about 1.5006, so canvas point
    // (600, 38) is read at pixel (900, 57).
    const auto s = (float)image.getWidth() / 865.0f;
    return image.getPixelAt(juce::roundToInt((float)x * s), juce::roundToInt((float)y * s));
}

// Design points: the background's corner, the top bar between "save" and "bypass", the
// cream cap of side "a"'s high-gain knob, and bare panel beside the frequency knobs.
const juce::Point<int> backgroundPoint{6, 6}, barPoint{600, 38}, knobPoint{112, 318},
    panelPoint{36, 420};

// Allows 3 steps of 255 per channel and ignores alpha.
void expectNear(juce::Colour actual, juce::uint32 expected, const char* what)
{
    const juce::Colour e(expected);
    EXPECT_NEAR(actual.getRed(), e.getRed(), 3) << what;
    EXPECT_NEAR(actual.getGreen(), e.getGreen(), 3) << what;
    EXPECT_NEAR(actual.getBlue(), e.getBlue(), 3) << what;
}

bool isCream(juce::Colour c)
{
    // Bright red with green close behind it. The bar's pink F9A2C4 fails, as 249 - 162 = 87, while
    // the background F5F2EF would pass, so this tells cream from pink or dark colours only.
    return c.getRed() > 180 && std::abs((int)c.getRed() - (int)c.getGreen()) < 40;
}
} // namespace

// The parameter is the picture's width in pixels.
class EditorScreenshot : public ::testing::TestWithParam<int>
{
};

TEST_P(EditorScreenshot, HeadlessPictureShowsTheFace)
{
    const auto width = GetParam();
    const auto normal = screenshot({"--width", juce::String(width)});
    ASSERT_EQ(normal.exitCode, 0) << normal.output;
    ASSERT_TRUE(normal.image.isValid());
    EXPECT_EQ(normal.image.getWidth(), width);
    // The height follows the 865 by 874 canvas: a width of 1298 gives 1311.5, rounded to 1312.
    EXPECT_EQ(normal.image.getHeight(), juce::roundToInt(width * 874.0 / 865.0));

    expectNear(at(normal.image, backgroundPoint.x, backgroundPoint.y), 0xFFF5F2EF, "background");
    expectNear(at(normal.image, barPoint.x, barPoint.y), 0xFFF9A2C4, "top bar");
    EXPECT_TRUE(isCream(at(normal.image, knobPoint.x, knobPoint.y))) << "knob";
    EXPECT_FALSE(isCream(at(normal.image, panelPoint.x, panelPoint.y))) << "panel";

    const auto bypassed = screenshot({"--width", juce::String(width), "--bypass"});
    ASSERT_EQ(bypassed.exitCode, 0) << bypassed.output;
    // Both points must darken by more than 0.05, so a tiny rendering difference does not count as
    // dimming.
    for (auto p : {knobPoint, panelPoint})
        EXPECT_LT(at(bypassed.image, p.x, p.y).getBrightness(),
                  at(normal.image, p.x, p.y).getBrightness() - 0.05f)
            << p.toString();
    expectNear(at(bypassed.image, barPoint.x, barPoint.y), 0xFFF9A2C4, "bar stays lit");
}

INSTANTIATE_TEST_SUITE_P(DesignAndLarger, EditorScreenshot, ::testing::Values(865, 1298));

TEST(EditorScreenshotOptions, MeterOptionPutsTheNeedlesAtTheGivenDeflections)
{
    const auto shot = screenshot({"--meter", "1,0.1"});
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    const auto dial = velq::vu::VuDialGeometry::forSize(286, 286);
    const auto needleAt = [&](int meterX, float deflection)
    {
        const auto fraction = velq::vu::vuDeflectionToScaleFraction(deflection);
        // Samples 12 units inside the scale's arc. These coordinates skip the scaling in at(), so
        // they need the default picture at one pixel per unit.
        const auto p = dial.pointAt(fraction, dial.scaleRadius - 12.0f) +
                       juce::Point<float>((float)(18 + meterX), 131.0f + 40.0f);
        return shot.image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y));
    };
    for (auto [meterX, deflection] : {std::pair{381, 1.0f}, std::pair{576, 0.1f}})
    {
        EXPECT_LT(needleAt(meterX, deflection).getBrightness(), 0.3f) << meterX;
        // At half the deflection the face must be bright, which rules out a dial that is dark
        // everywhere.
        EXPECT_GT(needleAt(meterX, deflection * 0.5f).getBrightness(), 0.6f) << meterX;
    }
}

TEST(EditorScreenshotOptions, BadOptionsFailWithAMessage)
{
    for (const auto& options :
         {juce::StringArray{"--width", "300"}, juce::StringArray{"--meter", "1"},
          juce::StringArray{"--state", "/nonexistent/state.bin"}, juce::StringArray{"--bogus"},
          juce::StringArray{"--readout", "noSuchControl"},
          juce::StringArray{"--readout", "eqBypass"}}) // a parameter without a control
    {
        const auto shot = screenshot(options);
        EXPECT_NE(shot.exitCode, 0) << options.joinIntoString(" ");
        EXPECT_TRUE(shot.output.isNotEmpty());
    }
}

// The bubble sits 19 units above a second-bar control less 15 (y 47 for the link button)
// and 8 above a rack knob less 15 (y 440 for side "a"'s drive): its dark pill replaces the
// pink bar and the cream panel there.
TEST(EditorScreenshotOptions, ReadoutOptionShowsTheHoverBubble)
{
    struct Case
    {
        const char* id;
        juce::Point<int> insidePill;
    };
    const auto plain = screenshot({});
    for (const auto& c :
         {Case{"eqLink", {270, 49}}, Case{"aDrive", {541, 442}}, Case{"presetButton", {280, 6}}})
    {
        const auto shot = screenshot({"--readout", c.id});
        ASSERT_EQ(shot.exitCode, 0) << shot.output;
        // The spot must be bright without the option, otherwise the dark pill below would prove
        // nothing.
        EXPECT_GT(at(plain.image, c.insidePill.x, c.insidePill.y).getBrightness(), 0.5f) << c.id;
        expectNear(at(shot.image, c.insidePill.x, c.insidePill.y), 0xFF111111, c.id);
    }
}
