#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace velq::test
{
inline bool hasDisplay()
{
    const auto* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

struct XvfbSelfRun
{
    bool started = false;
    juce::uint32 exitCode = 1;
    juce::String output;
};

/** Runs this test program again under a virtual X server with only the tests that match
    filter, disabled ones included (on-screen tests are disabled so headless runs skip them).
    A bare X server has none of the atoms a window manager would make and JUCE expects, so
    setting these root properties creates them; the server must not reset when xprop
    disconnects, or they are gone again. */
inline XvfbSelfRun runSelfUnderXvfb(const juce::String& filter, int timeoutMs = 60000)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto script =
        juce::String("xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW; "
                     "xprop -root -f WM_STATE 32a -set WM_STATE WM_TAKE_FOCUS; '") +
        self.getFullPathName() + "' --gtest_also_run_disabled_tests --gtest_filter=" + filter;
    juce::ChildProcess process;
    XvfbSelfRun run;
    run.started =
        process.start(juce::StringArray{"/usr/bin/xvfb-run", "-a", "-s",
                                        "-noreset -screen 0 1600x1200x24", "sh", "-c", script},
                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (!run.started)
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(timeoutMs);
    run.exitCode = process.getExitCode();
    return run;
}
} // namespace velq::test
