#pragma once

#include <juce_core/juce_core.h>

namespace velq::test
{
struct CliRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

/** Runs a program with its arguments and waits for it to finish. */
inline CliRun runCommand(const juce::StringArray& command, int timeoutMs = 120000)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    CliRun run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(timeoutMs);
    run.exitCode = (int)process.getExitCode();
    return run;
}

/** Runs the built velq-cli with the given arguments and waits for it to finish. Through a
    shell, so that a crash shows as the exit status 128 + signal (JUCE reports 0 for a
    process that a signal ended). */
inline CliRun runVelqCli(const juce::StringArray& arguments, int timeoutMs = 120000)
{
    juce::StringArray command{"/bin/sh", "-c", "\"$0\" \"$@\"; exit $?", VELQ_CLI_PATH};
    command.addArray(arguments);
    return runCommand(command, timeoutMs);
}
/** A folder holding the built velq-cli under the name users type, for scripts that call
    "velq-cli" from their PATH (the build's binary may be a checked twin of another name). */
inline juce::File folderWithVelqCliAsTyped(const juce::File& parent)
{
    const auto folder = parent.getChildFile("velq-cli-on-path");
    folder.createDirectory();
    juce::File(VELQ_CLI_PATH).createSymbolicLink(folder.getChildFile("velq-cli"), true);
    return folder;
}
} // namespace velq::test
