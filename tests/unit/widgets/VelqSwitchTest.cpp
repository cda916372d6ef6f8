/*
 * Tests a two-way switch built from two radio buttons and a sliding thumb. A click only reports
 * the wanted index to the owner; the shown position changes when setSelected is called, which
 * either starts a slide or moves the thumb at once. The tests replace the screen check and the
 * clock, then call slideStep by hand, so the thumb's position at a given time is exact.
 */
#include "WidgetTestSupport.h"
#include "support/MessagePump.h"

#include "widgets/StyleFlags.h"
#include "widgets/VelqHardwareLookAndFeel.h"
#include "widgets/VelqSwitch.h"

namespace velq::test::switchTest
{

// A switch whose screen presence and clock the test controls, so slides can run
// without a display.
class ScriptedSwitch : public VelqSwitch
{
public:
    ScriptedSwitch() : VelqSwitch("l/r", "m/s") {}

    bool onScreen = true;
    // Time stands still unless a test adds to it, so a step run by a real timer while messages are
    // pumped cannot advance the slide.
    double clockMs = 1000.0;

    using VelqSwitch::slideStep;

protected:
    bool isOnScreen() const override { return onScreen; }
    double nowMs() const override { return clockMs; }
};

class VelqSwitchTest : public velq::test::GuiTest
{
protected:
    VelqHardwareLookAndFeel look;
    ScriptedSwitch toggle;
    std::vector<int> picks;

    void TearDown() override { toggle.setLookAndFeel(nullptr); }

    void SetUp() override
    {
        toggle.setLookAndFeel(&look);
        toggle.setSize(51, 30);
        toggle.setVisible(true);
        toggle.onSelectionChange = [this](int index) { picks.push_back(index); };
    }

    // The thumb's bounds are fractional during a slide, so the button's integer bounds are
    // converted for comparison.
    juce::Rectangle<float> halfBounds(int index)
    {
        return toggle.getHalf(index).getBounds().toFloat();
    }

    // The button's own click path (toggle the radio button, then onClick), delivered
    // through the message queue as a real click would be.
    void click(int index)
    {
        // triggerClick only posts a message, so the click has no effect until the queue is pumped.
        toggle.getHalf(index).triggerClick();
        velq::test::pumpMessages(30);
    }

    // Checks the switch's own index and both buttons, because a click changes the button states by
    // itself and they could drift from the index.
    void expectShows(int index)
    {
        EXPECT_EQ(toggle.getSelected(), index);
        EXPECT_EQ(toggle.getHalf(0).getToggleState(), index == 0);
        EXPECT_EQ(toggle.getHalf(1).getToggleState(), index == 1);
    }
};

// Of 51 pixels 49 lie inside the border; the first half gets 24 and the second takes the odd
// pixel. When nothing is left inside, both halves are empty and sit at (1, 1).
TEST_F(VelqSwitchTest, HalvesSplitTheInnerWidth)
{
    EXPECT_EQ(toggle.getHalf(0).getBounds(), juce::Rectangle<int>(1, 1, 24, 28));
    EXPECT_EQ(toggle.getHalf(1).getBounds(), juce::Rectangle<int>(25, 1, 25, 28));
    EXPECT_EQ(toggle.getThumbBounds(), halfBounds(0));

    toggle.setSize(1, 1);
    EXPECT_EQ(toggle.getHalf(0).getBounds(), juce::Rectangle<int>(1, 1, 0, 0));
    EXPECT_EQ(toggle.getHalf(1).getBounds(), juce::Rectangle<int>(1, 1, 0, 0));
}

TEST_F(VelqSwitchTest, HalvesCarryTheirCaptionsAndStyle)
{
    EXPECT_EQ(toggle.getHalf(0).getButtonText(), "l/r");
    EXPECT_EQ(toggle.getHalf(1).getButtonText(), "m/s");
    for (int index : {0, 1})
    {
        auto& half = toggle.getHalf(index);
        EXPECT_TRUE(velq::ui::flags::hasFlag(half, velq::ui::flags::switchHalf));
        EXPECT_EQ(half.getRadioGroupId(), 1);
        EXPECT_TRUE(half.getClickingTogglesState());
        EXPECT_TRUE(half.isVisible());
    }
    expectShows(0);
}

TEST_F(VelqSwitchTest, SetSelectedMapsAnyIndexToAHalf)
{
    toggle.onScreen = false;
    // Anything from 1 up selects the second half and anything else the first. The shown half
    // alternates through the list, so each request is a real change. Being off screen makes the
    // thumb arrive at once.
    const std::pair<int, int> cases[] = {{5, 1}, {-1, 0}, {1, 1}, {0, 0}, {2, 1}, {-7, 0}};
    for (const auto& [requested, shown] : cases)
    {
        toggle.setSelected(requested);
        expectShows(shown);
        EXPECT_EQ(toggle.getThumbBounds(), halfBounds(shown)) << requested;
    }
}

TEST_F(VelqSwitchTest, ClickOnTheSelectedHalfDoesNotCallBack)
{
    click(0);
    EXPECT_TRUE(picks.empty());
    expectShows(0);
}

// The clicked radio button turns itself on before the callback runs, so the switch has to put both
// buttons back when the owner does not call setSelected.
TEST_F(VelqSwitchTest, ClickOnTheOtherHalfOnlyAsksTheOwner)
{
    click(1);
    EXPECT_EQ(picks, std::vector<int>{1});
    // The owner did not follow, so the switch still shows its position.
    expectShows(0);
    EXPECT_FALSE(toggle.isSliding());

    // A click without a callback must neither fail nor move the switch.
    toggle.onSelectionChange = nullptr;
    click(1);
    expectShows(0);
}

// Here setSelected runs inside the click callback. Restoring the buttons after the callback must
// keep this new selection and not the one from before the click.
TEST_F(VelqSwitchTest, OwnerThatFollowsMovesTheSwitch)
{
    toggle.onSelectionChange = [this](int index)
    {
        picks.push_back(index);
        toggle.setSelected(index);
    };
    click(1);
    EXPECT_EQ(picks, std::vector<int>{1});
    expectShows(1);
    EXPECT_TRUE(toggle.isSliding());
}

TEST_F(VelqSwitchTest, SlideEasesOutOverOneHundredTwentyMilliseconds)
{
    const auto from = halfBounds(0);
    const auto to = halfBounds(1);

    toggle.setSelected(1);
    ASSERT_TRUE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), from);

    // Half way in time is 87.5 % of the way with an ease-out cubic.
    toggle.clockMs += 60.0;
    toggle.slideStep();
    const auto thumb = toggle.getThumbBounds();
    // At half time the fraction is 1 - 0.5 * 0.5 * 0.5 = 0.875. The thumb moves from 1 to 25, so x
    // is 1 + 21 = 22, and the width grows from 24 to 24.875.
    EXPECT_FLOAT_EQ(thumb.getX(), from.getX() + 0.875f * (to.getX() - from.getX()));
    EXPECT_FLOAT_EQ(thumb.getWidth(), from.getWidth() + 0.875f * (to.getWidth() - from.getWidth()));
    EXPECT_FLOAT_EQ(thumb.getY(), to.getY());
    EXPECT_TRUE(toggle.isSliding());

    toggle.clockMs += 60.0;
    toggle.slideStep();
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), to);
}

TEST_F(VelqSwitchTest, ChangeDuringASlideRestartsFromThePartlyMovedThumb)
{
    toggle.setSelected(1);
    toggle.clockMs += 60.0;
    toggle.slideStep();
    const auto midway = toggle.getThumbBounds();

    // The new slide starts at x = 22, where the thumb is, with its own 120 milliseconds. After 60
    // of them it is at 22 - 0.875 * 21 = 3.625. Starting from the second half would make the thumb
    // jump.
    toggle.setSelected(0);
    toggle.clockMs += 60.0;
    toggle.slideStep();
    const auto target = halfBounds(0);
    EXPECT_FLOAT_EQ(toggle.getThumbBounds().getX(),
                    midway.getX() + 0.875f * (target.getX() - midway.getX()));

    // Unchanged positions neither restart nor stop the slide.
    toggle.setSelected(0);
    EXPECT_TRUE(toggle.isSliding());
}

TEST_F(VelqSwitchTest, HiddenOrEmptySwitchSnapsWithoutSliding)
{
    toggle.onScreen = false;
    toggle.setSelected(1);
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), halfBounds(1));

    toggle.onScreen = true;
    // A switch without width has no distance to slide over, even when it is on screen.
    toggle.setSize(0, 30);
    toggle.setSelected(0);
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), halfBounds(0));

    // A switch that is not on any screen never starts a slide.
    VelqSwitch plain("l/r", "m/s");
    plain.setSize(51, 30);
    plain.setSelected(1);
    EXPECT_FALSE(plain.isSliding());
    EXPECT_EQ(plain.getThumbBounds(), plain.getHalf(1).getBounds().toFloat());
}

TEST_F(VelqSwitchTest, LayoutAndVisibilityChangesEndTheSlideOnTheSelectedHalf)
{
    toggle.setSelected(1);
    toggle.clockMs += 30.0;
    toggle.slideStep();
    // Resizing moves both halves, so the old start and end of the slide no longer fit. The 79
    // inner pixels split into 39 and 40, which puts the second half at x = 40.
    toggle.setSize(81, 24);
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), juce::Rectangle<float>(40.0f, 1.0f, 40.0f, 22.0f));

    toggle.setSelected(0);
    ASSERT_TRUE(toggle.isSliding());
    // onScreen is still true here, so it is the visibility change that ends the slide.
    toggle.setVisible(false);
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), halfBounds(0));
}

TEST_F(VelqSwitchTest, SlideStopsWhenTheSwitchLeavesTheScreen)
{
    toggle.setSelected(1);
    toggle.onScreen = false;
    // The clock has not moved, so the step stops because of the screen check and not because the
    // time is up. The thumb must land on its target, not stay where it was.
    toggle.slideStep();
    EXPECT_FALSE(toggle.isSliding());
    EXPECT_EQ(toggle.getThumbBounds(), halfBounds(1));
}

TEST_F(VelqSwitchTest, PaintsPillAndThumb)
{
    const auto image = velq::test::paintWholeComponent(toggle);
    // Row 3 is near the top, away from the captions. Column 40 is in the unselected half and shows
    // the pill; column 12 is on the thumb.
    EXPECT_TRUE(velq::test::coloursClose(image.getPixelAt(40, 3), juce::Colour(0xFFFBF1EA)));
    EXPECT_TRUE(velq::test::coloursClose(image.getPixelAt(12, 3), juce::Colour(0xFF111111)));
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);

    // previewHot shows the hover colour without a mouse, turning the cream pill white.
    toggle.getProperties().set(velq::ui::flags::previewHot, true);
    EXPECT_TRUE(velq::test::coloursClose(velq::test::paintWholeComponent(toggle).getPixelAt(40, 3),
                                         juce::Colours::white));
}

} // namespace velq::test::switchTest
