#pragma once

#include "support/CliRunner.h"

#include <juce_core/juce_core.h>

namespace velq::test
{
/** Whether this build has the Standalone app (the sanitizer builds leave it out). */
inline bool standaloneIsBuilt()
{
    return juce::String(VELQ_STANDALONE_PATH).isNotEmpty();
}

/** Whether the Standalone app can be run under a virtual X server here. */
inline bool canRunStandaloneUnderXvfb()
{
    return standaloneIsBuilt() && juce::File("/usr/bin/xvfb-run").existsAsFile() &&
           juce::File("/usr/bin/xwininfo").existsAsFile();
}

/** Starts the Standalone app under a virtual X server with its own HOME, waits for its
    window (a loaded machine starts slowly), then runs a shell snippet in which $app is the
    app's process id; returns what the snippet printed. */
inline juce::String runStandaloneUnderXvfb(const juce::File& home, const juce::String& snippet,
                                           const juce::String& environment = {})
{
    const auto script =
        "HOME='" + home.getFullPathName() + "' " + environment + " '" +
        juce::File(VELQ_STANDALONE_PATH).getFullPathName() +
        "' >/dev/null 2>&1 & app=$!; "
        "for i in $(seq 40); do xwininfo -root -tree | grep -q '\"VELQ\"' && break; sleep 0.25; "
        "done; " +
        snippet;
    return runCommand(
               {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", "sh", "-c", script},
               60000)
        .output;
}
} // namespace velq::test
