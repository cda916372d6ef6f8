#include "support/VirtualDisplay.h"
#include "support/XScreen.h"
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

// The bubble in the real Standalone, moved over with real X events: every knob's value
// readout, the drag readout and the help texts show where a user would see them, and go when
// the pointer leaves. The timer re-checks what lies under the pointer from the last mouse
// event the editor saw, so this is what shows that nothing of it went missing.
namespace
{
constexpr int rackX = 18, rackY = 131; // the rack's corner on the design canvas

/** A control on the design canvas and the point 3 units inside the top edge of the bubble
    that its readout or help puts up. */
struct Spot
{
    const char* name;
    juce::Point<int> pointer, bubble;
};

/** A knob on the rack (rack coordinates): its bubble sits 8 above it, 31 high. */
Spot rackKnob(const char* name, int x, int y, int size)
{
    return {
        name, {rackX + x + size / 2, rackY + y + size / 2}, {rackX + x + size / 2, rackY + y - 20}};
}

bool bubbleAt(const velq::test::xscreen::ScreenDump& dump, juce::Point<int> p)
{
    const juce::Colour bubble(0xFF111111);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -7; dx <= 7; ++dx)
            if (velq::test::xscreen::differs(dump.at(p + juce::Point<int>(dx, dy)), bubble))
                return false;
    return true;
}
} // namespace

// Needs a window system; EditorReadouts below runs it under a virtual X server.
TEST(EditorReadoutsOnScreen, DISABLED_EveryReadoutAndHelpShowsAndGoesWithThePointer)
{
    using namespace velq::test::xscreen;
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    const juce::Point<int> offWindow{1599, 1199}; // the screen's corner, clear of the window
    xdotool({"mousemove", str(offWindow.x), str(offWindow.y)});
    StandaloneOnScreen standalone;
    const auto origin = standalone.startAndFindEditor();
    ASSERT_TRUE(origin) << "the editor never appeared";
    const auto at = [&](juce::Point<int> canvas) { return *origin + canvas; };
    const auto move = [&](juce::Point<int> screen) {
        xdotool({"mousemove", str(screen.x), str(screen.y)});
    };
    const auto shows = [&](const Spot& spot)
    {
        return waitForScreen([&](const ScreenDump& d) { return bubbleAt(d, at(spot.bubble)); })
            .has_value();
    };
    const auto gone = [&](const Spot& spot)
    {
        return waitForScreen([&](const ScreenDump& d) { return !bubbleAt(d, at(spot.bubble)); })
            .has_value();
    };

    const std::vector<Spot> knobs{
        rackKnob("L/M high gain", 21, 72, 176),  rackKnob("R/S high gain", 216, 72, 176),
        rackKnob("L/M high freq", 56, 265, 106), rackKnob("R/S high freq", 251, 265, 106),
        rackKnob("L/M low freq", 56, 385, 106),  rackKnob("R/S low freq", 251, 385, 106),
        rackKnob("L/M low gain", 21, 508, 176),  rackKnob("R/S low gain", 216, 508, 176),
        rackKnob("L/M drive", 435, 332, 176),    rackKnob("R/S drive", 631, 332, 176),
        rackKnob("L/M mix", 427, 530, 106),      rackKnob("R/S mix", 623, 530, 106),
        rackKnob("L/M output", 513, 530, 106),   rackKnob("R/S output", 709, 530, 106)};
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Straight from the last knob: its readout goes at once, this one's after a rest.
        move(at(knobs[i].pointer));
        EXPECT_TRUE(waitForScreen(
            [&](const ScreenDump& d) {
                return bubbleAt(d, at(knobs[i].bubble)) &&
                       (i == 0 || !bubbleAt(d, at(knobs[i - 1].bubble)));
            }))
            << knobs[i].name << ": no value readout, or the last knob's stayed";
    }
    const juce::Point<int> bareCanvas{856, 8}; // beside the top bar: no readout, no help
    move(at(bareCanvas));
    EXPECT_TRUE(gone(knobs.back())) << "the readout stayed on the bare canvas";

    // Help, after its longer rest; it goes when the pointer leaves for the bare canvas or
    // leaves the window.
    const std::vector<std::pair<Spot, juce::Point<int>>> helps{
        {{"EQ link (second bar)", {270, 96}, {270, 50}}, offWindow},
        {{"bypass (top bar)", {721, 38}, {721, 7}}, at(bareCanvas)},
        {{"saturation type (rack)", {737, 426}, {737, 378}}, offWindow}};
    for (const auto& [spot, leaveTo] : helps)
    {
        SCOPED_TRACE(spot.name);
        move(at(spot.pointer));
        EXPECT_TRUE(shows(spot)) << "no help";
        move(leaveTo);
        EXPECT_TRUE(gone(spot)) << "the help stayed after the pointer left";
    }

    // A mode switch's pill turns white under the pointer, and back when the pointer leaves
    // (its hover colour comes from the last mouse event, not from asking the X server).
    const juce::Rectangle<int> eqModeSwitch{142, 81, 96, 30};
    const auto pillIsWhite = [&](const ScreenDump& d)
    {
        for (int x = eqModeSwitch.getX(); x < eqModeSwitch.getRight(); ++x)
            if (d.at(at({x, eqModeSwitch.getCentreY()})) == juce::Colours::white)
                return true;
        return false;
    };
    move(at(eqModeSwitch.getCentre()));
    EXPECT_TRUE(waitForScreen(pillIsWhite)) << "the hovered EQ mode switch did not light";
    move(offWindow);
    EXPECT_TRUE(waitForScreen([&](const ScreenDump& d) { return !pillIsWhite(d); }))
        << "the EQ mode switch stayed lit after the pointer left";

    // The drag readout follows the value while the button is held and goes after it.
    const auto drive = knobs[8];
    move(at(drive.pointer));
    xdotool(
        {"mousedown", "1", "mousemove", str(at(drive.pointer).x), str(at(drive.pointer).y - 16)});
    const auto dragged =
        waitForScreen([&](const ScreenDump& d) { return bubbleAt(d, at(drive.bubble)); });
    ASSERT_TRUE(dragged.has_value()) << "no readout while dragging";
    const auto text =
        juce::Rectangle<int>(at(drive.bubble), at(drive.bubble)).expanded(30, 0).withHeight(22);
    xdotool({"mousemove", str(at(drive.pointer).x), str(at(drive.pointer).y - 48)});
    EXPECT_TRUE(
        waitForScreen([&](const ScreenDump& d) { return changedPixels(*dragged, d, text) > 10; }))
        << "the drag readout did not follow the value";
    xdotool({"mouseup", "1"});
    move(offWindow);
    EXPECT_TRUE(gone(drive)) << "the drag readout stayed";
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(EditorReadouts, UnderXvfbWithRealXEvents)
{
    if (!velq::test::standaloneIsBuilt())
        GTEST_SKIP() << "this build leaves the Standalone app out";
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool", "xwd"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run = velq::test::runOnVirtualDisplay("EditorReadoutsOnScreen.*", 240000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
