/*
 * Lets widget tests paint a component into an off-screen ARGB image and judge the result by its
 * pixels. A test derives from the fixture so that JUCE's GUI subsystem is up, paints through the
 * whole-component helper, then compares two images exactly, looks for a non-transparent pixel, or
 * checks one colour within a tolerance.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace velq::test
{

// Widget tests paint into juce::Image, which needs the GUI subsystem but no display.
class GuiTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

inline juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

inline juce::Image paintWholeComponent(juce::Component& component)
{
    // A component that was never given a size still gets a 1 x 1 image, because an image needs at
    // least one pixel to be painted into.
    auto image =
        blankImage(juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()));
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    // Sizes must match first, since the loops run over the bounds of a and read b at the same
    // coordinates.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

inline bool hasVisiblePixels(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                return true;
    return false;
}

// Channel-wise comparison with a small tolerance for premultiplied rounding.
inline ::testing::AssertionResult coloursClose(juce::Colour actual, juce::Colour expected,
                                               int tolerance = 2)
{
    // With the default tolerance of 2, an expected channel of 100 accepts 98 to 102.
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.getAlpha(), expected.getAlpha()) && near(actual.getRed(), expected.getRed()) &&
        near(actual.getGreen(), expected.getGreen()) && near(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString(true) << ", expected "
                                         << expected.toDisplayString(true);
}

} // namespace velq::test
