/*
 * Runs the screenshot command in its gallery mode and checks the written picture's size, or that
 * bad arguments fail without leaving a file.
 */
#include "support/CliRunner.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace velq::test::screenshotGalleryTest
{

velq::test::CliRun runScreenshot(juce::StringArray arguments)
{
    arguments.insert(0, "screenshot");
    return velq::test::runVelqCli(arguments);
}

TEST(ScreenshotGallery, WritesAScaledPictureWithoutADisplay)
{
    // Supplies an unused path and deletes the file on leaving the test, even when an assertion
    // returns early.
    const juce::TemporaryFile out(".png");
    const auto run =
        runScreenshot({"--gallery", out.getFile().getFullPathName(), "--scale", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom(out.getFile());
    ASSERT_TRUE(image.isValid());
    // At scale 0.5, 590 pixels stand for a gallery 1180 wide.
    EXPECT_EQ(image.getWidth(), 590);
    EXPECT_GT(image.getHeight(), 1000);
}

TEST(ScreenshotGallery, RefusesBadArguments)
{
    const juce::TemporaryFile out(".png");
    const auto path = out.getFile().getFullPathName();
    // Zero scale, trailing text after the number, a missing path, and no arguments at all.
    for (const auto& arguments : {juce::StringArray{"--gallery", path, "--scale", "0"},
                                  juce::StringArray{"--gallery", path, "--scale", "2x"},
                                  juce::StringArray{"--gallery"}, juce::StringArray{}})
    {
        const auto run = runScreenshot(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.joinIntoString(" ");
        EXPECT_FALSE(out.getFile().existsAsFile());
    }
}

} // namespace velq::test::screenshotGalleryTest
