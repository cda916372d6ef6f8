#include "support/MessagePump.h"
#include "support/VirtualDisplay.h"
#include "unit/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

// Keys go through a real window's peer here: the focused control sees them before the
// editor, as in a host.
TEST(KeyboardEditOnScreen, DISABLED_ReturnOnTheFocusedLinkButtonIsOneUndoStep)
{
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    velq::test::EditorFixture fixture;
    auto& editor = fixture.openOnScreen();
    ASSERT_TRUE(editor.isShowing());
    auto* peer = editor.getPeer();
    ASSERT_NE(peer, nullptr);

    auto* link = editor.findControl("eqLink");
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(velq::test::giveKeyboardFocus(*link)) << "the window did not get the focus";

    const auto linked = editor.capturePluginEditState();
    const auto press = [&](const juce::KeyPress& key)
    {
        peer->handleKeyPress(key);
        velq::test::pumpMessages(100); // the button clicks one message-loop turn later
    };
    press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(fixture.processor.apvts.getRawParameterValue("eqLink")->load(), 0.0f);
    const auto unlinked = editor.capturePluginEditState();

    const juce::KeyPress undo('z', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress redo(
        'z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    press(undo);
    EXPECT_TRUE(velq::editor::EditHistory::statesEqual(editor.capturePluginEditState(), linked))
        << "Control-Z with the button still focused undoes the keyboard toggle";
    press(redo);
    EXPECT_TRUE(velq::editor::EditHistory::statesEqual(editor.capturePluginEditState(), unlinked))
        << "and the undo keys leave the redo step in place";

    editor.removeFromDesktop();
}

// Starts this test program again under a virtual X server for the on-screen test above.
TEST(KeyboardEdit, OnScreenUnderXvfb)
{
    if (const auto why = velq::test::whyNoVirtualDisplay(); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run = velq::test::runOnVirtualDisplay("KeyboardEditOnScreen.*", 60000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
