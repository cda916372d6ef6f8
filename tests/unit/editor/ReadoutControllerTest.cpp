#include "editor/ReadoutController.h"
#include "TestPointer.h"
#include "editor/ReadoutTexts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using velq::editor::ReadoutController;

/** A window-less stand-in for the editor: two knobs, a button with help inside a panel,
    and a saturation type selector; the bubble is a visible flag and the text it shows. */
class ReadoutControllerTest : public ::testing::Test
{
protected:
    ReadoutControllerTest()
    {
        for (auto* c : std::initializer_list<juce::Component*>{&knobA, &knobB, &panel, &selector})
            root.addAndMakeVisible(c);
        panel.addAndMakeVisible(helpButton);
        panel.getProperties().set(velq::editor::readout::helpTextProperty, "Panel help.");
        helpButton.getProperties().set(velq::editor::readout::helpTextProperty, "Button help.");
        selector.getProperties().set(velq::editor::readout::creamHelpProperty, "Cream help.");
        selector.getProperties().set(velq::editor::readout::gritHelpProperty, "Grit help.");
        for (auto* knob : {&knobA, &knobB})
        {
            knob->setRange(-6.0, 6.0, 0.1);
            knob->textFromValueFunction = [](double v) { return juce::String(v, 1) + " dB"; };
        }
        knobA.setValue(2.5, juce::dontSendNotification);
        knobB.setValue(-1.0, juce::dontSendNotification);

        readouts.setSaturationTypeSelector(selector);
        readouts.isGritSelected = [this] { return grit; };
        readouts.isBlocked = [this] { return blocked; };
        readouts.showReadout = [this](juce::Component& c, const juce::String& text)
        {
            visible = true;
            shownFor = &c;
            shownText = text;
        };
        readouts.hideBubble = [this] { visible = false; };
    }

    /** The mouse arrives on a component: the events a real pointer would send. */
    void moveTo(juce::Component* target)
    {
        if (pointer.under != nullptr)
            readouts.mouseExit(pointer.under);
        pointer.under = target;
        if (target != nullptr)
            readouts.mouseEnter(target);
    }

    void tickAfter(juce::uint32 ms)
    {
        pointer.now += ms;
        readouts.tick();
    }

    bool shows(const juce::String& text) const { return visible && shownText == text; }

    velq::test::TestPointer pointer;
    juce::Component root, panel;
    juce::Slider knobA, knobB;
    juce::TextButton helpButton, selector;
    ReadoutController readouts{root, pointer};
    bool visible = false, grit = false, blocked = false;
    juce::Component* shownFor = nullptr;
    juce::String shownText;
};

TEST_F(ReadoutControllerTest, KnobValueAfter300msAndAgainForTheNextKnob)
{
    moveTo(&knobA);
    tickAfter(299);
    EXPECT_FALSE(visible);
    tickAfter(1);
    EXPECT_TRUE(shows("2.5 dB"));
    EXPECT_EQ(shownFor, &knobA);

    moveTo(&knobB); // leaving A hides its value; B starts its own 300 ms
    EXPECT_FALSE(visible);
    tickAfter(299);
    EXPECT_FALSE(visible);
    tickAfter(1);
    EXPECT_TRUE(shows("-1.0 dB"));

    moveTo(nullptr);
    EXPECT_FALSE(visible);
}

TEST_F(ReadoutControllerTest, HelpAfter700msFromTheNearestCarrier)
{
    moveTo(&helpButton);
    tickAfter(699);
    EXPECT_FALSE(visible);
    tickAfter(1);
    EXPECT_TRUE(shows("Button help."));

    // The timer alone finds the carrier too, walking up from what lies under the mouse.
    moveTo(nullptr);
    EXPECT_FALSE(visible);
    pointer.under = &panel;
    tickAfter(16);
    EXPECT_EQ(readouts.getHelpTarget(), &panel);
    tickAfter(700);
    EXPECT_TRUE(shows("Panel help."));
}

TEST_F(ReadoutControllerTest, CounterWrapDoesNotShowEarly)
{
    pointer.now = 0xFFFFFFFFu - 100u;
    moveTo(&knobA);
    tickAfter(250); // wraps past zero
    EXPECT_FALSE(visible);
    tickAfter(50);
    EXPECT_TRUE(shows("2.5 dB"));
}

TEST_F(ReadoutControllerTest, DragReadoutFollowsTheValueAndKeepsHelpAway)
{
    pointer.under = &knobA;
    pointer.pressed = &knobA;
    readouts.mouseDown(&knobA, {});
    readouts.dragStarted(knobA);
    velq::test::pumpMessages(20); // shown one message-loop turn later
    EXPECT_TRUE(shows("2.5 dB"));

    knobA.setValue(3.0, juce::dontSendNotification);
    readouts.updateDragValueReadout(knobA);
    velq::test::pumpMessages(20);
    EXPECT_TRUE(shows("3.0 dB"));

    // Crossing a control with help mid-drag shows no help, however long.
    pointer.under = &helpButton;
    readouts.mouseEnter(&helpButton);
    tickAfter(2000);
    velq::test::pumpMessages(20);
    EXPECT_TRUE(shows("3.0 dB"));

    // A readout that arrives after the release does nothing.
    readouts.updateDragValueReadout(knobA);
    pointer.pressed = nullptr;
    readouts.dragEnded();
    velq::test::pumpMessages(20);
    EXPECT_FALSE(visible);
    EXPECT_EQ(readouts.getDragReadoutTarget(), nullptr);
}

TEST_F(ReadoutControllerTest, ReleaseMissedByTheKnobEndsTheDragReadoutOnTheNextTick)
{
    pointer.pressed = &knobA;
    pointer.under = &knobA;
    readouts.dragStarted(knobA);
    velq::test::pumpMessages(20);
    ASSERT_TRUE(visible);
    pointer.pressed = nullptr;
    tickAfter(16);
    EXPECT_EQ(readouts.getDragReadoutTarget(), nullptr);
    EXPECT_FALSE(visible);
}

TEST_F(ReadoutControllerTest, ClickSilencesHelpUntilTheMouseMovesAPixel)
{
    pointer.screen = {100.0f, 100.0f};
    moveTo(&helpButton);
    tickAfter(700);
    ASSERT_TRUE(visible);

    readouts.mouseDown(&helpButton, pointer.screen);
    EXPECT_FALSE(visible);
    tickAfter(5000);
    EXPECT_FALSE(visible);

    pointer.screen += juce::Point<float>(0.5f, 0.5f); // under one pixel: still paused
    tickAfter(700);
    EXPECT_FALSE(visible);

    pointer.screen += juce::Point<float>(1.0f, 0.0f);
    tickAfter(16);
    tickAfter(699);
    EXPECT_FALSE(visible) << "the next help needs the full 700 ms again";
    tickAfter(1);
    EXPECT_TRUE(shows("Button help."));
}

TEST_F(ReadoutControllerTest, NothingShowsWhileBlockedAndAPressOutlivesIt)
{
    pointer.screen = {10.0f, 10.0f};
    moveTo(&helpButton);
    readouts.mouseDown(&helpButton, pointer.screen);
    blocked = true; // a menu or the About panel opened from that click
    tickAfter(2000);
    EXPECT_FALSE(visible);
    EXPECT_EQ(readouts.getHelpTarget(), nullptr);

    moveTo(&knobA);
    tickAfter(1000);
    EXPECT_FALSE(visible);

    // After the modal window the help comes back without moving the mouse.
    blocked = false;
    moveTo(&helpButton);
    tickAfter(16);
    tickAfter(700);
    EXPECT_TRUE(shows("Button help."));
}

TEST_F(ReadoutControllerTest, SaturationTypeHelpFollowsTheType)
{
    pointer.under = &selector;
    tickAfter(16);
    tickAfter(700);
    EXPECT_TRUE(shows("Cream help."));

    grit = true;
    tickAfter(16);
    EXPECT_EQ(readouts.getHelpText(), "Grit help.");
    tickAfter(700);
    EXPECT_TRUE(shows("Grit help."));

    // A shown help follows a text change at once.
    readouts.helpTextChanged(selector, "Cream help.");
    EXPECT_TRUE(shows("Cream help."));
}
} // namespace
