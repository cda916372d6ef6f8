/*
 * Calls the drawing methods of the look-and-feel directly on offscreen images and checks single
 * pixels, whole images or returned bounds. The fixture attaches its look to a component, sets
 * style flags as component properties, and the draw helpers hand that component to the method
 * under test. Most checks sample a place whose colour is known, or only ask that something was
 * drawn. The font tests at the end stand apart from the fixture and cover loading, fallback and
 * height units.
 */
#include "WidgetTestSupport.h"

#include "widgets/EmbeddedResources.h"
#include "widgets/Fonts.h"
#include "widgets/StyleFlags.h"
#include "widgets/VelqHardwareLookAndFeel.h"

namespace velq::test::lookAndFeelTest
{

namespace flags = velq::ui::flags;
using velq::test::blankImage;
using velq::test::coloursClose;
using velq::test::hasVisiblePixels;
using velq::test::sameImages;

const juce::Colour cream{0xFFFBF1EA};
const juce::Colour ink{0xFF111111};

// The look is a fixture member while the components are locals of each test, so the components are
// destroyed before the look they point to.
class HardwareLookAndFeelTest : public velq::test::GuiTest
{
protected:
    VelqHardwareLookAndFeel look;

    // Style flags are plain boolean properties on the component, so the order in the list carries
    // no priority. Which flag wins is decided by the look when it draws.
    template <typename ComponentType>
    void prepare(ComponentType& component, int width, int height,
                 std::initializer_list<juce::Identifier> styleFlags)
    {
        component.setLookAndFeel(&look);
        component.setSize(width, height);
        for (const auto& flag : styleFlags)
            component.getProperties().set(flag, true);
    }

    // A ToggleButton is drawn by a different method from other buttons, so the type is tested here
    // and both kinds can share the same checks. Red is passed as the background colour because no
    // flat bar expectation contains it: a look that used the argument would be noticed.
    juce::Image drawButton(juce::Button& button, bool highlighted, bool down)
    {
        auto image = blankImage(button.getWidth(), button.getHeight());
        juce::Graphics g(image);
        if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&button))
            look.drawToggleButton(g, *toggle, highlighted, down);
        else
            look.drawButtonBackground(g, button, juce::Colours::red, highlighted, down);
        return image;
    }

    // The proportion goes straight to the look, so the slider's own value and range play no part.
    // The angles still come from the slider, as they would in a normal paint.
    juce::Image drawSlider(juce::Slider& slider, double proportion)
    {
        auto image = blankImage(slider.getWidth(), slider.getHeight());
        juce::Graphics g(image);
        const auto params = slider.getRotaryParameters();
        look.drawRotarySlider(g, 0, 0, slider.getWidth(), slider.getHeight(),
                              static_cast<float>(proportion), params.startAngleRadians,
                              params.endAngleRadians, slider);
        return image;
    }

    juce::Image drawCombo(juce::ComboBox& box)
    {
        auto image = blankImage(box.getWidth(), box.getHeight());
        juce::Graphics g(image);
        look.drawComboBox(g, box.getWidth(), box.getHeight(), false, 0, 0, 0, 0, box);
        return image;
    }
};

// Carrying both flags must give the same picture as flatBar alone. The comparison with pushButton
// alone is needed too, since the first check would also pass if the two looks were identical.
TEST_F(HardwareLookAndFeelTest, FlatBarWinsOverPushButton)
{
    juce::TextButton both("save"), flatOnly("save"), pushOnly("save");
    prepare(both, 90, 28, {flags::pushButton, flags::flatBar});
    prepare(flatOnly, 90, 28, {flags::flatBar});
    prepare(pushOnly, 90, 28, {flags::pushButton});

    for (const bool highlighted : {false, true})
    {
        EXPECT_TRUE(sameImages(drawButton(both, highlighted, false),
                               drawButton(flatOnly, highlighted, false)));
        EXPECT_FALSE(sameImages(drawButton(both, highlighted, false),
                                drawButton(pushOnly, highlighted, false)));
    }

    juce::ToggleButton toggleBoth("link"), toggleFlat("link");
    prepare(toggleBoth, 90, 28, {flags::pushButton, flags::flatBar});
    prepare(toggleFlat, 90, 28, {flags::flatBar});
    // The toggle buttons are compared while on and pressed, so the priority is also checked on the
    // drawToggleButton path and outside the resting state.
    toggleBoth.setToggleState(true, juce::dontSendNotification);
    toggleFlat.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(
        sameImages(drawButton(toggleBoth, false, true), drawButton(toggleFlat, false, true)));
}

TEST_F(HardwareLookAndFeelTest, DisabledFlatBarShowsHalfAlphaBaseAndNeverHover)
{
    // No text, so the middle pixel shows the field colour.
    juce::TextButton bar;
    prepare(bar, 100, 30, {flags::flatBar});
    const auto middle = [](const juce::Image& image) { return image.getPixelAt(50, 15); };

    EXPECT_TRUE(coloursClose(middle(drawButton(bar, false, false)), cream));
    EXPECT_TRUE(coloursClose(middle(drawButton(bar, true, false)), juce::Colours::white));

    // Hover turns an enabled bar white. Once disabled, rest, hover and press must all give the
    // same half transparent cream, so the enabled check has to come before the hover colour is
    // chosen.
    bar.setEnabled(false);
    // The first pair spells out its type so that the list's element type can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [highlighted, down] : {std::pair{false, false}, {true, false}, {false, true}})
        EXPECT_TRUE(
            coloursClose(middle(drawButton(bar, highlighted, down)), cream.withAlpha(0.5f)));

    // A disabled bar that is on keeps its ink base, also at half alpha, so disabling does not hide
    // which state the button is in.
    bar.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(coloursClose(middle(drawButton(bar, true, true)), ink.withAlpha(0.5f)));

    // A disabled parent disables the bar as well.
    juce::Component parent;
    juce::TextButton child;
    prepare(child, 100, 30, {flags::flatBar});
    parent.addAndMakeVisible(child);
    parent.setEnabled(false);
    EXPECT_TRUE(coloursClose(middle(drawButton(child, true, false)), cream.withAlpha(0.5f)));
}

// Hover depends on the toggle state: a bar that is off goes to white, while one that is on only
// lifts each channel from 17 to 64 and stays dark.
TEST_F(HardwareLookAndFeelTest, ToggledFlatBarHoversToBrightenedInk)
{
    juce::TextButton bar;
    prepare(bar, 100, 30, {flags::flatBar});
    bar.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(coloursClose(drawButton(bar, false, false).getPixelAt(50, 15), ink));
    EXPECT_TRUE(
        coloursClose(drawButton(bar, true, false).getPixelAt(50, 15), juce::Colour(0xFF404040)));
}

// Covers 6 flag sets, on and off, enabled and disabled, 2 button types and 4 mouse states, 192
// drawings in all. The empty flag set exercises the look of a button without any style flag.
TEST_F(HardwareLookAndFeelTest, EveryButtonLookDrawsInEveryState)
{
    const std::vector<std::vector<juce::Identifier>> looks = {
        {flags::flatBar},    {flags::flatBar, flags::dropdown},
        {flags::pushButton}, {flags::satTypeSelector},
        {flags::switchHalf}, {},
    };

    for (const auto& styleFlags : looks)
        for (const bool on : {false, true})
            for (const bool enabled : {false, true})
            {
                juce::TextButton text("preset name that is long");
                juce::ToggleButton toggle("vint.");
                // The casts give both list entries the type Button*, without which the list would
                // have no common element type.
                for (juce::Button* button :
                     {static_cast<juce::Button*>(&text), static_cast<juce::Button*>(&toggle)})
                {
                    button->setLookAndFeel(&look);
                    button->setSize(120, 52);
                    for (const auto& flag : styleFlags)
                        button->getProperties().set(flag, true);
                    button->setToggleState(on, juce::dontSendNotification);
                    button->setEnabled(enabled);
                    for (const bool highlighted : {false, true})
                        for (const bool down : {false, true})
                            EXPECT_TRUE(hasVisiblePixels(drawButton(*button, highlighted, down)));
                }
            }
}

// There is nothing to assert about the picture at these widths. The test passes when drawing
// completes even though padding and chevron need more room than the bar has.
TEST_F(HardwareLookAndFeelTest, NarrowFlatBarDropdownStillDraws)
{
    for (const int width : {0, 1, 8, 13, 20, 30})
    {
        juce::TextButton bar("x");
        prepare(bar, width, 24, {flags::flatBar, flags::dropdown});
        // The image is kept at least one pixel wide so there is something to draw into when the
        // bar has no width, which is why drawButton is not used here.
        auto image = blankImage(juce::jmax(1, width), 24);
        juce::Graphics g(image);
        look.drawButtonBackground(g, bar, {}, false, false);
    }
}

TEST_F(HardwareLookAndFeelTest, RotarySlidersDrawEveryKnobLook)
{
    // The centre of a 110 pixel slider is at (55, 55). Testing both ends of the travel as well as
    // the middle shows that the pointer's position never leaves a hole there.
    for (const auto& flag : {flags::largeCreamKnob, flags::smallCreamKnob, flags::knobCombo,
                             flags::topInputKnob, juce::Identifier("none")})
    {
        juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        prepare(slider, 110, 110, {flag});
        for (const double proportion : {0.0, 0.5, 1.0})
        {
            const auto image = drawSlider(slider, proportion);
            // Every look covers the knob centre.
            EXPECT_GT(image.getPixelAt(55, 55).getAlpha(), 200) << flag.toString();
        }
        // The property is added after the plain drawings, so the same slider is drawn both without
        // and with the preview state.
        slider.getProperties().set(flags::previewHot, true);
        EXPECT_TRUE(hasVisiblePixels(drawSlider(slider, 0.5)));
    }
}

// The look receives the full slider height and has to take off the text box itself. A slider of
// 100 pixels with a text box must therefore match one of 100 - 22 = 78 pixels without it.
TEST_F(HardwareLookAndFeelTest, TextBoxTakesTheBottomOfTheKnobArea)
{
    // A knob above a text box is drawn as if the slider were 22 pixels lower.
    juce::Slider withText(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    juce::Slider shorter(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    prepare(withText, 100, 100, {flags::smallCreamKnob});
    prepare(shorter, 100, 78, {flags::smallCreamKnob});

    // The picture is drawn by hand because drawSlider would make it 78 pixels high, and the
    // comparison needs two images of 100 by 100.
    auto shorterImage = blankImage(100, 100);
    {
        juce::Graphics g(shorterImage);
        const auto params = shorter.getRotaryParameters();
        look.drawRotarySlider(g, 0, 0, 100, 78, 0.3f, params.startAngleRadians,
                              params.endAngleRadians, shorter);
    }
    EXPECT_TRUE(sameImages(drawSlider(withText, 0.3), shorterImage));
    // The same size without a text box has to look different. Otherwise the equality above would
    // also hold for a look that ignored the text box.
    juce::Slider plain(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    prepare(plain, 100, 100, {flags::smallCreamKnob});
    EXPECT_FALSE(sameImages(drawSlider(plain, 0.3), shorterImage));
}

// The item counts matter to looks that turn with the selection: none, a single item with no range
// to spread over, and several with the last one chosen.
TEST_F(HardwareLookAndFeelTest, ComboBoxLooksDraw)
{
    for (const auto& flag :
         {flags::flatBar, flags::knobCombo, flags::satTypeSelector, juce::Identifier("none")})
        for (const int items : {0, 1, 8})
        {
            juce::ComboBox box;
            prepare(box, 130, 60, {flag});
            for (int i = 1; i <= items; ++i)
                box.addItem("item " + juce::String(i), i);
            // An empty box has no item to select, so it is drawn with nothing chosen.
            if (items > 0)
                box.setSelectedItemIndex(items - 1, juce::dontSendNotification);
            EXPECT_TRUE(hasVisiblePixels(drawCombo(box))) << flag.toString() << " " << items;
        }
}

TEST_F(HardwareLookAndFeelTest, ComboBoxTextPlacement)
{
    juce::ComboBox knob, flat, plain;
    prepare(knob, 80, 80, {flags::knobCombo});
    prepare(flat, 40, 26, {flags::flatBar});
    prepare(plain, 10, 26, {});
    juce::Label label;

    // The knob look gives the label an empty area, so no text appears over the knob.
    look.positionComboBoxText(knob, label);
    EXPECT_TRUE(label.getBounds().isEmpty());

    look.positionComboBoxText(flat, label);
    // The field is 38 pixels wide and starts at 1. A 6 pixel padding and 18 pixels for the chevron
    // put the text at 25, and the 26 pixels between the paddings cannot hold 18 on both sides, so
    // the width is 0 and not negative.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(25, 1, 0, 24));

    plain.setEnabled(false);
    look.positionComboBoxText(plain, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(7, 1, 0, 24));
    // Alpha 0x4C is 76 of 255, so a disabled box shows its text in ink at about 30 percent. The
    // colour is set on the label during placement, which is why the box is disabled before the
    // call.
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0x4C111111));
}

TEST_F(HardwareLookAndFeelTest, PopupMenuItems)
{
    // Each call draws one row on a fresh image, so backgrounds cannot build up between cases. The
    // sample point (190, 13) is near the right end at half height, clear of the short label.
    const auto drawItem =
        [this](bool separator, bool active, bool highlighted, bool ticked, bool subMenu)
    {
        auto image = blankImage(200, 26);
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, {0, 0, 200, 26}, separator, active, highlighted, ticked, subMenu,
                               "render 4x", {}, nullptr, nullptr);
        return image;
    };

    // Ticked without highlight: the faint ink background behind the label.
    EXPECT_TRUE(coloursClose(drawItem(false, true, false, true, false).getPixelAt(190, 13),
                             juce::Colour(0x0F111111), 3));
    EXPECT_TRUE(coloursClose(drawItem(false, true, true, false, false).getPixelAt(190, 13),
                             juce::Colour(0xFFFFADCB)));
    // An inactive highlighted item gets no highlight.
    EXPECT_EQ(drawItem(false, false, true, false, false).getPixelAt(190, 13).getAlpha(), 0);
    // A separator, and a row with highlight, tick and submenu together, are only required to leave
    // visible pixels.
    EXPECT_TRUE(hasVisiblePixels(drawItem(true, true, false, false, false)));
    EXPECT_TRUE(hasVisiblePixels(drawItem(false, true, true, true, true)));

    auto background = blankImage(100, 60);
    juce::Graphics g(background);
    look.drawPopupMenuBackground(g, 100, 60);
    EXPECT_TRUE(coloursClose(background.getPixelAt(50, 30), juce::Colour(0xFFF7ECE4)));
}

TEST_F(HardwareLookAndFeelTest, TooltipLeavesCornersClear)
{
    auto image = blankImage(140, 31);
    // The image starts out red so that the corner check means something: alpha 0 at (0, 0) shows
    // that the tooltip replaces what was there instead of blending over it.
    image.clear(image.getBounds(), juce::Colours::red);
    {
        juce::Graphics g(image);
        look.drawTooltip(g, "Loads the next preset.", 140, 31);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_TRUE(coloursClose(image.getPixelAt(3, 15), ink));

    const auto bounds =
        look.getTooltipBounds("Loads the next preset.", {400, 10}, {0, 0, 800, 600});
    // Above the pointer the tip would start at 10 - 33 = -23, outside the area, so it goes 8
    // pixels below the pointer, at 18.
    EXPECT_EQ(bounds.getY(), 18);
    EXPECT_EQ(bounds.getHeight(), 31);
}

TEST_F(HardwareLookAndFeelTest, ColourTableAndMenuMetrics)
{
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              juce::Colour(0xFFFFADCB));
    EXPECT_EQ(look.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xFFFFF4ED));
    EXPECT_EQ(look.findColour(juce::Slider::textBoxOutlineColourId),
              juce::Colours::transparentBlack);
    // The border and the item height feed the menu's layout. The row height of 26 is also the one
    // used for the item drawings in PopupMenuItems.
    EXPECT_EQ(look.getPopupMenuBorderSize(), 4);

    juce::ComboBox box;
    juce::Label label;
    EXPECT_EQ(look.getOptionsForComboBoxPopupMenu(box, label).getStandardItemHeight(), 26);
}

// A menu can finish after its component has been deleted. The completion is called once while the
// target exists and twice after it is gone, and only the first result may reach the callback.
TEST_F(HardwareLookAndFeelTest, MenuCompletionIsSilentOnceTheTargetIsGone)
{
    std::vector<int> results;
    auto target = std::make_unique<juce::Component>();
    const auto completion = VelqHardwareLookAndFeel::makeMenuCompletion(
        *target, [&results](int result) { results.push_back(result); });

    completion(3);
    target.reset();
    completion(4);
    completion(0);
    EXPECT_EQ(results, std::vector<int>{3});

    // A missing callback is fine as well.
    juce::Component other;
    VelqHardwareLookAndFeel::makeMenuCompletion(other, {})(2);
}

TEST(Fonts, FallBackWhenATypefaceCannotBeMade)
{
    // These tests have no GUI fixture, so JUCE is started for the length of the test before any
    // font is created.
    juce::ScopedJuceInitialiser_GUI gui;
    namespace fonts = velq::ui::fonts;

    const char garbage[] = "definitely not a font file";
    EXPECT_EQ(fonts::makeTypeface(garbage, sizeof(garbage)), nullptr);
    EXPECT_EQ(fonts::makeTypeface(nullptr, 0), nullptr);

    const auto font = velq::ui::findEmbeddedResource("DMSans-Medium.ttf");
    ASSERT_FALSE(font.isEmpty());
    EXPECT_TRUE(fonts::isPlausibleFontFile(font.data, font.size));
    // Half a font file still begins with a valid header, so a check of the first bytes alone would
    // let it through. It has to be refused like the garbage above.
    EXPECT_EQ(fonts::makeTypeface(font.data, font.size / 2), nullptr);
    EXPECT_NE(fonts::makeTypeface(font.data, font.size), nullptr);

    const auto regular = velq::ui::faceFont(15.0f, false).getTypefacePtr();
    // Without this check the next comparison could pass by finding null equal to null.
    ASSERT_NE(regular, nullptr);
    // With true, a missing first typeface is replaced by the second. With false the second is
    // returned as it is, even when it is null and the first is present.
    EXPECT_EQ(fonts::chooseTypeface(true, nullptr, regular), regular);
    EXPECT_EQ(fonts::chooseTypeface(false, regular, nullptr), nullptr);

    // With no typeface at all the font still has the requested height.
    EXPECT_FLOAT_EQ(fonts::makeFont(nullptr, 17.0f, fonts::HeightUnit::pixels).getHeight(), 17.0f);
}

TEST(Fonts, EmbeddedFacesAndHeightUnits)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const auto face = velq::ui::faceFont(16.0f, false);
    const auto faceBold = velq::ui::faceFont(16.0f, true);
    // The family and style names are compared because a system fallback font could have the right
    // height and still be the wrong face.
    EXPECT_EQ(face.getTypefaceName(), "Outfit");
    EXPECT_EQ(face.getTypefaceStyle(), "Regular");
    EXPECT_EQ(faceBold.getTypefaceStyle(), "SemiBold");
    EXPECT_FLOAT_EQ(face.getHeight(), 16.0f);

    const auto meter = velq::ui::vuFont(10.0f, false);
    const auto meterBold = velq::ui::vuFont(10.0f, true);
    EXPECT_EQ(meter.getTypefaceName(), "DM Sans");
    EXPECT_EQ(meter.getTypefaceStyle(), "Medium");
    EXPECT_EQ(meterBold.getTypefaceStyle(), "SemiBold");
    // The meter font is sized in points, which makes its pixel height larger.
    EXPECT_GT(meter.getHeight(), 10.0f);
    // The height is read in pixels, applied again and converted back to points, which must return
    // the 10 that was asked for.
    EXPECT_NEAR(meter.withHeight(meter.getHeight()).getHeightInPoints(), 10.0f, 1e-3f);
}

} // namespace velq::test::lookAndFeelTest
