/*
 * Inspects the embedded knob pictures pixel by pixel and checks the scaled copies used for
 * drawing. A table gives each file the extent of its disc, and one parameterised test decodes the
 * file and measures edges, margin, interior and pointer against it. Replacing a picture means
 * updating its table row. The cache test is independent of the table and looks at sizes and at
 * which images share pixels.
 */
#include "WidgetTestSupport.h"

#include "widgets/EmbeddedResources.h"
#include "widgets/KnobImages.h"

namespace velq::test::knobPicturesTest
{

struct Picture
{
    const char* name;
    const char* fileName;
    int firstOpaque; // first and last opaque pixel of the disc on the centre row and column
    int lastOpaque;
};

constexpr int pictureSide = 2000;

// Returns a null image when the resource is missing, which the caller reports together with the
// file name. The stream reads the embedded bytes without copying them; the image is complete
// before the stream goes away.
juce::Image decode(const char* fileName)
{
    const auto resource = velq::ui::findEmbeddedResource(fileName);
    if (resource.isEmpty())
        return {};
    juce::PNGImageFormat png;
    juce::MemoryInputStream stream(resource.data, resource.size, false);
    return png.decodeImage(stream);
}

class KnobPicturesTest : public velq::test::GuiTest, public ::testing::WithParamInterface<Picture>
{
};

TEST_P(KnobPicturesTest, DiscExtentsAndTransparentMargin)
{
    const auto picture = GetParam();
    const auto image = decode(picture.fileName);
    ASSERT_TRUE(image.isValid()) << picture.fileName;
    ASSERT_EQ(image.getWidth(), pictureSide);
    ASSERT_EQ(image.getHeight(), pictureSide);
    ASSERT_TRUE(image.hasAlphaChannel());

    // One read-only view serves the whole test, since the loops below visit four million pixels.
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const auto alpha = [&pixels](int x, int y) { return pixels.getPixelColour(x, y).getAlpha(); };

    // The disc on the centre row and column: opaque from first to last, clear outside.
    const int centre = pictureSide / 2;
    for (const bool row : {true, false})
    {
        const auto at = [&](int i) { return row ? alpha(i, centre) : alpha(centre, i); };
        // Alpha 128 marks the edge, so a softened rim pixel counts as disc only when it is at
        // least half covered.
        EXPECT_LT(at(picture.firstOpaque - 1), 128);
        EXPECT_GE(at(picture.firstOpaque), 128);
        EXPECT_GE(at(picture.lastOpaque), 128);
        EXPECT_LT(at(picture.lastOpaque + 1), 128);
    }

    // Everything beyond the disc's rim is fully transparent; well inside it, fully opaque.
    const double radius = (picture.lastOpaque + 1 - picture.firstOpaque) / 2.0;
    int strayPixels = 0, holes = 0;
    for (int y = 0; y < pictureSide; ++y)
        for (int x = 0; x < pictureSide; ++x)
        {
            const auto distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            // The ring from 1.5 pixels inside the radius to 1 pixel outside it is left unchecked,
            // because smoothed edge pixels there may have any alpha.
            if (distance > radius + 1.0 && alpha(x, y) != 0)
                ++strayPixels;
            else if (distance < radius - 1.5 && alpha(x, y) != 255)
                ++holes;
        }
    EXPECT_EQ(strayPixels, 0);
    EXPECT_EQ(holes, 0);

    // The black pointer line points to 12 o'clock.
    const auto brightness = [&pixels](int x, int y)
    { return pixels.getPixelColour(x, y).getPerceivedBrightness(); };
    float darkestAbove = 1.0f, darkestBelow = 1.0f;
    // Both loops cover 15 to 55 percent of the radius on the centre column, for the large knob
    // about rows 585 to 886 above and 1113 to 1415 below. A dark pixel above and none below rules
    // out a picture that is upside down.
    for (int y = centre - static_cast<int>(0.55 * radius); y < centre - 0.15 * radius; ++y)
        darkestAbove = std::min(darkestAbove, brightness(centre, y));
    for (int y = centre + static_cast<int>(0.15 * radius); y < centre + 0.55 * radius; ++y)
        darkestBelow = std::min(darkestBelow, brightness(centre, y));
    EXPECT_LT(darkestAbove, 0.15f);
    EXPECT_GT(darkestBelow, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Embedded, KnobPicturesTest,
    ::testing::Values(Picture{"LargeSkirted", "knob-large-skirted.png", 244, 1755},
                      Picture{"SmallPointer", "knob-small-pointer.png", 344, 1655}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnobImageCache, RescalesOnceToTheDrawingSizes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    namespace knobImages = velq::ui::knobImages;
    EXPECT_EQ(knobImages::largeKnob().getBounds(), juce::Rectangle<int>(768, 768));
    for (const auto* image :
         {&knobImages::smallKnob(), &knobImages::knobComboSlider(), &knobImages::knobComboBox()})
        EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(512, 512));

    // Separate copies, and the same copy on every call.
    EXPECT_NE(&knobImages::smallKnob(), &knobImages::knobComboBox());
    // The pixel data is compared as well as the addresses, because two juce::Image objects can
    // share one buffer.
    EXPECT_EQ(knobImages::smallKnob().getPixelData(), knobImages::smallKnob().getPixelData());
    EXPECT_NE(knobImages::smallKnob().getPixelData(), knobImages::knobComboSlider().getPixelData());
}

} // namespace velq::test::knobPicturesTest
