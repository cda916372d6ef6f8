#pragma once

#include "support/CliRunner.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace velq::test
{
inline bool hasDisplay()
{
    const auto* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

/** Why tests that need a virtual X server cannot run here, or empty when they can: they
    need xvfb-run, xprop and the given tools, and run only where no display is set (on a
    desktop, run their DISABLED_ tests directly). */
inline juce::String whyNoVirtualDisplay(const juce::StringArray& moreTools = {})
{
    auto tools = moreTools;
    tools.addArray({"xvfb-run", "xprop"});
    for (const auto& tool : tools)
        if (!juce::File("/usr/bin/" + tool).existsAsFile())
            return tool + " is not installed";
    return hasDisplay() ? "already on a display" : juce::String();
}

/** True when the run printed that this many tests passed and exited cleanly. */
inline bool passedTests(const CliRun& run, int tests)
{
    return run.exitCode == 0 &&
           run.output.contains("[  PASSED  ] " + juce::String(tests) + " test");
}

/** Runs this test program again under a virtual X server with the disabled tests that the
    filter names. A bare X server has no window manager, so the atoms JUCE expects one to
    have made do not exist yet; setting these root properties creates them (the server must
    not reset when xprop disconnects, or they are gone again). */
inline CliRun runOnVirtualDisplay(const juce::String& gtestFilter, int timeoutMs)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto script =
        juce::String("xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW; "
                     "xprop -root -f WM_STATE 32a -set WM_STATE WM_TAKE_FOCUS; '") +
        self.getFullPathName() + "' --gtest_also_run_disabled_tests --gtest_filter=" + gtestFilter;
    return runCommand(
        {"/usr/bin/xvfb-run", "-a", "-s", "-noreset -screen 0 1600x1200x24", "sh", "-c", script},
        timeoutMs);
}
} // namespace velq::test
