/*
 * Checks that an editor picks up the frame log path from the environment when it is built, counts
 * as one user of the processor's log data while it lives, and works without a log when the path is
 * unusable or unset.
 */
#include "EditorTestSupport.h"
#include "diagnostics/FrameLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

using velq::FrameLog;

TEST(FrameLogInEditor, TheEnvironmentVariableAttachesALogForTheEditorsLife)
{
    juce::TemporaryFile file(".log");
    velq::test::EditorFixture fixture;
    const auto path = file.getFile().getFullPathName();

    ::setenv(FrameLog::environmentVariable, path.toRawUTF8(), 1);
    fixture.open();
    EXPECT_TRUE(fixture.editor->hasFrameLog());
    EXPECT_EQ(fixture.processor.frameLogAudio.userCount.load(), 1);
    // Closing the editor before the next open() keeps the two lifetimes apart: open() builds the
    // new editor before it lets go of the old one, which would blur the user count.
    fixture.editor.reset();
    EXPECT_EQ(fixture.processor.frameLogAudio.userCount.load(), 0);

    // A path that cannot be written: the editor opens as usual, without a log.
    const auto blocked = file.getFile().getSiblingFile("missing-folder").getChildFile("x.log");
    ::setenv(FrameLog::environmentVariable, blocked.getFullPathName().toRawUTF8(), 1);
    fixture.open();
    EXPECT_FALSE(fixture.editor->hasFrameLog());
    EXPECT_EQ(fixture.processor.frameLogAudio.userCount.load(), 0);
    fixture.editor.reset();
    EXPECT_FALSE(blocked.exists());

    ::unsetenv(FrameLog::environmentVariable);
    fixture.open();
    EXPECT_FALSE(fixture.editor->hasFrameLog());
}
