#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::Button* findButton(juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            if (button->getButtonText() == text)
                return button;
        if (auto* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}

/** Focus moves through the X server's event queue: give a loaded machine time. */
template <typename Condition> void waitFor(Condition condition)
{
    for (int waited = 0; waited < 3000 && !condition(); waited += 20)
        velq::test::pumpMessages(20);
}

bool hasDisplay()
{
    const auto* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}
} // namespace

// Needs a window system; EditorAboutFocus below runs it under a virtual X server.
TEST(EditorAboutFocusOnScreen, DISABLED_FocusReturnsToTheControlThatHadIt)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X display";

    velq::test::EditorFixture fixture;
    auto& editor = fixture.open();
    editor.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setVisible(true);
    editor.toFront(true);
    velq::test::pumpMessages(300);
    ASSERT_TRUE(editor.isShowing());

    auto* control = findButton(editor, "save");
    ASSERT_NE(control, nullptr);
    for (int attempt = 0; attempt < 10 && !control->hasKeyboardFocus(false); ++attempt)
    {
        control->grabKeyboardFocus();
        velq::test::pumpMessages(50);
    }
    ASSERT_TRUE(control->hasKeyboardFocus(false)) << "the window did not get the focus";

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
    const juce::File xvfbRun("/usr/bin/xvfb-run");
    if (hasDisplay() || !xvfbRun.existsAsFile() || !juce::File("/usr/bin/xprop").existsAsFile())
        GTEST_SKIP() << "already on a display, or xvfb-run or xprop is missing";

    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // A bare X server has no window manager, so the atoms JUCE expects one to have made do
    // not exist yet; setting these root properties creates them (the server must not reset
    // when xprop disconnects, or they are gone again).
    const auto script =
        juce::String("xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW; "
                     "xprop -root -f WM_STATE 32a -set WM_STATE WM_TAKE_FOCUS; '") +
        self.getFullPathName() +
        "' --gtest_also_run_disabled_tests --gtest_filter=EditorAboutFocusOnScreen.*";
    juce::ChildProcess process;
    ASSERT_TRUE(
        process.start(juce::StringArray{xvfbRun.getFullPathName(), "-a", "-s",
                                        "-noreset -screen 0 1600x1200x24", "sh", "-c", script},
                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    EXPECT_EQ(process.getExitCode(), 0u) << output;
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output;
}
