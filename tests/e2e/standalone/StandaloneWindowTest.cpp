#include "support/XvfbStandalone.h"

#include <gtest/gtest.h>

// Starts the Standalone app under a virtual X server and checks that it stays up and maps a
// window with the editor's title, so the editor works with a real window system.
TEST(EditorStandaloneWindow, OpensItsWindowUnderXvfb)
{
    if (!velq::test::canRunStandaloneUnderXvfb())
        GTEST_SKIP() << "no Standalone app in this build, or no xvfb-run or xwininfo";
    ASSERT_TRUE(juce::File(VELQ_STANDALONE_PATH).existsAsFile()) << VELQ_STANDALONE_PATH;

    const auto home = juce::File::createTempFile("home");
    home.createDirectory();
    const auto output = velq::test::runStandaloneUnderXvfb(
        home, "sleep 2; xwininfo -root -tree; "
              "if kill -0 $app 2>/dev/null; then echo VELQ-ALIVE; kill $app; fi; "
              "wait $app 2>/dev/null");
    home.deleteRecursively();

    EXPECT_TRUE(output.contains("VELQ-ALIVE")) << output;
    EXPECT_TRUE(output.contains("\"VELQ\"")) << output;
}
