#include "support/MessagePump.h"
#include "support/VirtualDisplay.h"
#include "unit/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Focus moves through the X server's event queue: give a loaded machine time. */
template <typename Condition> void waitFor(Condition condition)
{
    for (int waited = 0; waited < 3000 && !condition(); waited += 20)
        velq::test::pumpMessages(20);
}

} // namespace

// Needs a window system; EditorAboutFocus below runs it under a virtual X server.
TEST(EditorAboutFocusOnScreen, DISABLED_FocusReturnsToTheControlThatHadIt)
{
    if (!velq::test::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    velq::test::EditorFixture fixture;
    auto& editor = fixture.openOnScreen();
    ASSERT_TRUE(editor.isShowing());

    auto* control = velq::test::findButton(editor, "save");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(velq::test::giveKeyboardFocus(*control)) << "the window did not get the focus";

    editor.openAboutPanel();
    waitFor([&] { return editor.getAboutPanel().hasKeyboardFocus(false); });
    EXPECT_TRUE(editor.getAboutPanel().hasKeyboardFocus(false));

    editor.closeAboutPanel();
    waitFor([&] { return control->hasKeyboardFocus(false); });
    EXPECT_TRUE(control->hasKeyboardFocus(false));

    editor.removeFromDesktop();
}

// Starts this test program again under a virtual X server for the on-screen tests above.
TEST(EditorAboutFocus, OnScreenUnderXvfb)
{
    if (const auto why = velq::test::whyNoVirtualDisplay(); why.isNotEmpty())
        GTEST_SKIP() << why;
    const auto run = velq::test::runOnVirtualDisplay("EditorAboutFocusOnScreen.*", 60000);
    EXPECT_TRUE(velq::test::passedTests(run, 1)) << run.output;
}
