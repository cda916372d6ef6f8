#include "support/VirtualDisplay.h"
#include "support/XScreen.h"
#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

// The real Standalone app under a virtual X server, driven with real X events (xdotool) and
// checked on screen dumps (xwd): what a user sees, not what a test pokes into the editor.

// Needs a window system; EditorStandaloneInteraction below runs it under a virtual X server.
TEST(EditorStandaloneInteractionOnScreen, DISABLED_LinkedDragHoverAndOversamplingMenu)
{
    using namespace velq::test::xscreen;
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";
    StandaloneOnScreen standalone;
    const auto origin = standalone.startAndFindEditor();
    ASSERT_TRUE(origin) << "the editor never appeared";
    juce::Thread::sleep(1000); // the first frames settle
    const auto at = [&](int x, int y) { return *origin + juce::Point<int>(x, y); };
    const auto move = [&](juce::Point<int> p) { xdotool({"mousemove", str(p.x), str(p.y)}); };
    const auto park = [&] { move(at(850, 8)); }; // bare background: no readout, no help
    // Rack children sit at rack (18, 131) + their rack bounds; a shrunk square avoids the
    // drag readout that sits over a knob's top edge.
    const auto rackRect = [&](int x, int y, int w, int h)
    { return juce::Rectangle<int>(at(18 + x, 131 + y), at(18 + x + w, 131 + y + h)).reduced(24); };
    const auto lowGainA = rackRect(21, 508, 176, 176), lowGainB = rackRect(216, 508, 176, 176);
    const auto highGainA = rackRect(21, 72, 176, 176), highGainB = rackRect(216, 72, 176, 176);

    // Unlink the EQ with its button.
    park();
    const auto linked = ScreenDump::grab();
    ASSERT_TRUE(linked);
    xdotool({"mousemove", str(at(270, 96).x), str(at(270, 96).y), "click", "1"});
    park();
    const auto unlinked = waitForScreen(
        [&](const ScreenDump& d) {
            return changedPixels(*linked, d, {at(242, 81), at(298, 111)}) > 20;
        });
    ASSERT_TRUE(unlinked) << "the link button did not change";

    // A Control-drag of side a's low gain moves side b's along...
    dragUp(lowGainA.getCentre(), 64, true);
    park();
    const auto mirrored = waitForScreen(
        [&](const ScreenDump& d)
        {
            return changedPixels(*unlinked, d, lowGainA) > 50 &&
                   changedPixels(*unlinked, d, lowGainB) > 50;
        });
    EXPECT_TRUE(mirrored) << "a Control-drag of L/M low gain must move R/S low gain too";

    // ...while a plain drag of side a's high gain leaves side b's alone.
    const auto beforePlain = ScreenDump::grab();
    ASSERT_TRUE(beforePlain);
    dragUp(highGainA.getCentre(), 64, false);
    park();
    const auto plain = waitForScreen([&](const ScreenDump& d)
                                     { return changedPixels(*beforePlain, d, highGainA) > 50; });
    ASSERT_TRUE(plain) << "the drag did not move L/M high gain";
    juce::Thread::sleep(500);
    if (const auto settled = ScreenDump::grab())
        EXPECT_EQ(changedPixels(*beforePlain, *settled, highGainB), 0);

    // Resting on side b's drive knob shows its value bubble above it (y = 440 on the canvas).
    const auto bubblePoint = at(737, 443);
    const auto beforeHover = ScreenDump::grab();
    ASSERT_TRUE(beforeHover);
    EXPECT_TRUE(differs(beforeHover->at(bubblePoint), juce::Colour(0xFF111111)));
    move(at(737, 551));
    EXPECT_TRUE(waitForScreen([&](const ScreenDump& d)
                              { return !differs(d.at(bubblePoint), juce::Colour(0xFF111111)); }))
        << "no readout bubble over the hovered knob";

    // Picking from the oversampling menu leaves no picture of the menu behind, without the
    // mouse moving again.
    park();
    juce::Thread::sleep(300);
    const auto beforeMenu = waitForScreen(
        [&](const ScreenDump& d) { return differs(d.at(bubblePoint), juce::Colour(0xFF111111)); });
    ASSERT_TRUE(beforeMenu);
    const auto belowBox = juce::Rectangle<int>(at(300, 114), at(865, 600));
    xdotool({"mousemove", str(at(573, 96).x), str(at(573, 96).y), "click", "1"});
    juce::Rectangle<int> menu;
    ASSERT_TRUE(waitForScreen(
        [&](const ScreenDump& d)
        { return (menu = changedBounds(*beforeMenu, d, belowBox)).getHeight() > 40; }))
        << "the menu did not open";
    juce::Thread::sleep(300); // let the menu finish drawing before picking its last item
    if (const auto open = ScreenDump::grab())
        menu = changedBounds(*beforeMenu, *open, belowBox);
    xdotool({"mousemove", str(menu.getCentreX()), str(menu.getBottom() - 8), "click", "1"});
    EXPECT_TRUE(waitForScreen([&](const ScreenDump& d)
                              { return changedPixels(*beforeMenu, d, menu) == 0; }))
        << "the closed menu is still drawn at " << menu.toString().toStdString();
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(EditorStandaloneInteraction, UnderXvfbWithRealXEvents)
{
    if (!velq::test::standaloneIsBuilt())
        GTEST_SKIP() << "this build leaves the Standalone app out";
    if (const auto why = velq::test::whyNoVirtualDisplay({"xdotool", "xwd"}); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run =
        velq::test::runOnVirtualDisplay("EditorStandaloneInteractionOnScreen.*", 180000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
