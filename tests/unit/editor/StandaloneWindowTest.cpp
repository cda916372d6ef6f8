#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// Starts the Standalone app under a virtual X server and checks that it stays up and maps a
// window with the editor's title, so the editor works with a real window system.
TEST(EditorStandaloneWindow, OpensItsWindowUnderXvfb)
{
    if (juce::String(VELQ_STANDALONE_PATH).isEmpty())
        GTEST_SKIP() << "sanitizer builds leave the Standalone app out";
    const juce::File xvfbRun("/usr/bin/xvfb-run");
    const juce::File standalone(VELQ_STANDALONE_PATH);
    if (!xvfbRun.existsAsFile() || !juce::File("/usr/bin/xwininfo").existsAsFile())
        GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
    ASSERT_TRUE(standalone.existsAsFile()) << standalone.getFullPathName();

    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    const auto script =
        "HOME='" + home.getFullPathName() + "' '" + standalone.getFullPathName() +
        "' >/dev/null 2>&1 & app=$!; "
        // wait for the window (a loaded machine starts slowly), then let it run a while
        "for i in $(seq 40); do xwininfo -root -tree | grep -q '\"VELQ\"' && break; sleep 0.25; "
        "done; "
        "sleep 2; xwininfo -root -tree; "
        "if kill -0 $app 2>/dev/null; then echo VELQ-ALIVE; kill $app; fi; wait $app 2>/dev/null";
    juce::ChildProcess process;
    ASSERT_TRUE(process.start(juce::StringArray{xvfbRun.getFullPathName(), "-a", "-s",
                                                "-screen 0 1600x1200x24", "sh", "-c", script},
                              juce::ChildProcess::wantStdOut));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(30000);
    home.deleteRecursively();

    EXPECT_TRUE(output.contains("VELQ-ALIVE")) << output;
    EXPECT_TRUE(output.contains("\"VELQ\"")) << output;
}
