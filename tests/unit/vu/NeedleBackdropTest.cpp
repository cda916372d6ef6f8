#include "processor/VelqAudioProcessor.h"
#include "support/ImageCompare.h"
#include "vu/VelqVuMeter.h"

#include <gtest/gtest.h>

#include <optional>

using velq::test::differingPixels;

namespace
{
/** An opaque panel like the rack: artwork that differs from pixel to pixel, paints counted. */
struct Panel : juce::Component
{
    int paints = 0;
    Panel() { setOpaque(true); }
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xFFF9A2C4), 0.0f, 0.0f,
                                               juce::Colour(0xFF2A1B3C), (float)getWidth(),
                                               (float)getHeight(), false));
        g.fillAll();
        g.setColour(juce::Colour(0x80FFFFFF));
        for (int x = 0; x < getWidth(); x += 7)
            g.drawLine((float)x, 0.0f, (float)x + 40.0f, (float)getHeight(), 1.3f);
    }
};

/** A meter whose level the test sets, its face paints counted. */
struct TestMeter : VelqVuMeter
{
    TestMeter(VelqAudioProcessor& p, int channel) : VelqVuMeter(p, channel) {}
    float deflection = 0.0f;
    int facePaints = 0;
    float readDeflection() const override { return deflection; }
    void paint(juce::Graphics& g) override
    {
        ++facePaints;
        VelqVuMeter::paint(g);
    }
};

/** Two meters on a panel, overlapping in their transparent margins as in the rack. */
struct NeedleBackdropTest : ::testing::Test
{
    VelqAudioProcessor processor;
    Panel panel;
    TestMeter left{processor, 0}, right{processor, 1};

    void SetUp() override
    {
        panel.setBounds(0, 0, 520, 330);
        panel.setVisible(true);
        panel.addAndMakeVisible(left);
        panel.addAndMakeVisible(right);
        left.setBounds(31, 17, 286, 286);
        right.setBounds(226, 17, 286, 286);
        onScreenAt(1.0f);
    }

    /** What the window reports for both backdrops; then one display frame. */
    void onScreenAt(std::optional<float> pixelScale)
    {
        for (auto* meter : {&left, &right})
            meter->getNeedleBackdrop().windowPixelScale = [pixelScale] { return pixelScale; };
        frame();
    }

    void frame()
    {
        left.updateLevel();
        right.updateLevel();
    }

    juce::Image render(juce::Rectangle<int> area, float scale = 1.0f)
    {
        return panel.createComponentSnapshot(area, true, scale);
    }

    /** The same area painted with the backdrops transparent, the way it always was. */
    juce::Image renderWithoutStandIns(juce::Rectangle<int> area, float scale = 1.0f)
    {
        onScreenAt(std::nullopt);
        auto image = render(area, scale);
        onScreenAt(1.0f);
        return image;
    }
};

} // namespace

TEST_F(NeedleBackdropTest, StandsInPixelForPixelWhereTheWindowMapsUnitsToPixels)
{
    ASSERT_TRUE(left.getNeedleBackdrop().isOpaque());
    ASSERT_TRUE(right.getNeedleBackdrop().isOpaque());
    for (const auto& [l, r] : {std::pair{0.0f, 0.0f}, {0.35f, 1.0f}, {1.0f, 0.12f}, {5.0f, 1.3f}})
    {
        left.deflection = l;
        right.deflection = r;
        frame();
        const auto standIn = render(panel.getLocalBounds());
        // An opaque panel gives a copy without alpha: drawn back pixel for pixel, no blending.
        ASSERT_EQ(left.getNeedleBackdrop().getCopy().getFormat(), juce::Image::RGB);
        EXPECT_EQ(differingPixels(standIn, renderWithoutStandIns(panel.getLocalBounds())), 0)
            << "deflections " << l << ", " << r;
    }
    // A needle frame repaints a needle box only: the same pixels there as well.
    const auto sweep = left.getNeedleBackdrop().getBounds() + left.getPosition();
    const auto box = sweep.withTrimmedRight(sweep.getWidth() / 2).reduced(8);
    EXPECT_EQ(differingPixels(render(box), renderWithoutStandIns(box)), 0);
}

TEST_F(NeedleBackdropTest, ANeedleFrameRepaintsNeitherThePanelNorTheFace)
{
    left.deflection = 0.8f;
    frame();
    render(panel.getLocalBounds()); // the copies are made on the first paint
    panel.paints = left.facePaints = 0;

    const auto sweep = left.getNeedleBackdrop().getBounds() + left.getPosition();
    const auto needleBox = sweep.withTrimmedRight(sweep.getWidth() / 2).reduced(8);
    render(needleBox);
    EXPECT_EQ(panel.paints, 0);
    EXPECT_EQ(left.facePaints, 0);

    onScreenAt(std::nullopt); // transparent: beneath paints itself as before
    render(needleBox);
    EXPECT_EQ(panel.paints, 1);
    EXPECT_EQ(left.facePaints, 1);
}

TEST_F(NeedleBackdropTest, CopyFollowsThePlacementAndOtherDensitiesPaintLive)
{
    left.deflection = 1.0f;
    frame();
    render(panel.getLocalBounds());
    left.setTopLeftPosition(44, 9); // the copy beneath the old place no longer fits
    frame();
    EXPECT_EQ(differingPixels(render(panel.getLocalBounds()),
                              renderWithoutStandIns(panel.getLocalBounds())),
              0);
    // Opaque, but asked for a picture at twice the density: painted from the sources.
    EXPECT_EQ(differingPixels(render(panel.getLocalBounds(), 2.0f),
                              renderWithoutStandIns(panel.getLocalBounds(), 2.0f)),
              0);
}

TEST_F(NeedleBackdropTest, StaysTransparentWhereNoCopyWouldBeExact)
{
    auto& backdrop = left.getNeedleBackdrop();
    const auto expectTransparent = [&](const char* why)
    {
        frame();
        EXPECT_FALSE(backdrop.isOpaque()) << why;
        onScreenAt(1.0f);
        panel.setTransform({});
        panel.setAlpha(1.0f);
        panel.setOpaque(true);
        frame();
        ASSERT_TRUE(backdrop.isOpaque()) << "back to normal after: " << why;
    };
    onScreenAt(std::nullopt);
    expectTransparent("not in a window");
    onScreenAt(2.0f);
    expectTransparent("a window of two pixels per unit");
    panel.setTransform(juce::AffineTransform::scale(1.5f));
    expectTransparent("a scaled panel");
    panel.setAlpha(0.9f);
    expectTransparent("a translucent panel");
    panel.setOpaque(false);
    expectTransparent("nothing opaque beneath");

    juce::Component underneath; // drawn between the panel and the meter
    panel.addAndMakeVisible(underneath);
    underneath.toBack();
    underneath.setBounds(left.getBounds().reduced(100));
    frame();
    EXPECT_FALSE(backdrop.isOpaque()) << "a component under the sweep";
    underneath.setBounds(0, 0, 20, 20);
    frame();
    EXPECT_TRUE(backdrop.isOpaque()) << "a component clear of the sweep";
    EXPECT_TRUE(right.getNeedleBackdrop().isOpaque()) << "the other meter's margin is above";
}
