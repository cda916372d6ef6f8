#include "SoundFiles.h"
#include "support/BuildKind.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::climachines
{
namespace
{
/** The GNU parallel command the user guide gives for rendering a folder on many machines. */
juce::String guideRecipe()
{
    const auto guide =
        juce::File(VELQ_SOURCE_DIR).getChildFile("docs/user-guide.md").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines(guide))
        if (line.trim().startsWith("parallel --sshlogin "))
            return line.trim();
    return {};
}

/** Stands in for ssh: runs what parallel sends to a machine (its rsync transfers and its
    jobs) in a folder of that machine's own below $MACHINES, as its home, with the login
    shell sshd would set (parallel's remote worker runs the job with $SHELL, which a test
    runner may not have). So the recipe's transfers, returns and clean-up run for real,
    without a network. */
constexpr const char* fakeSsh = R"(#!/bin/bash
while [[ "$1" == -* ]]; do case "$1" in -l|-p|-o|-i|-S|-F) shift 2;; *) shift;; esac; done
host="$1"; shift
[[ "$1" == "--" ]] && shift
mkdir -p "$MACHINES/$host"
cd "$MACHINES/$host" && HOME="$MACHINES/$host" SHELL=/bin/bash exec bash -c "$*"
)";

TEST(CliManyMachines, TheGuidesParallelRecipeRendersEachFileAsOneMachineAlone)
{
    const auto recipe = guideRecipe();
    ASSERT_TRUE(recipe.contains("--sshlogin studio-a,studio-b,:") &&
                recipe.contains("--transferfile {}") && recipe.contains("--return") &&
                recipe.contains("--jobs 2"))
        << recipe;

    ScratchFolder folder;
    const auto mixes = folder / "mixes", machines = folder / "machines";
    ASSERT_TRUE(mixes.createDirectory() && machines.createDirectory());
    const juce::StringArray names{"a", "b", "c", "d", "e"};
    // Short mixes of different lengths, mono and stereo (shorter still in the -O0 sanitizer
    // build, where each render takes a hundred times longer).
    const int frames = sanitizedBuild ? 1200 : 12000;
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(writeSoundFile(mixes.getChildFile(names[i] + ".wav"),
                                   SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1 + i % 2,
                                   noiseSamples(1 + i % 2, frames + 100 * i, 0.4, (unsigned)i)));
    const auto ssh = folder / "fake-ssh";
    ASSERT_TRUE(ssh.replaceWithText(fakeSsh, false, false, "\n") && ssh.setExecutePermission(true));

    // The recipe as the guide writes it, studio-a and studio-b being folders here and ":"
    // this machine, two jobs at once on each.
    const auto cliFolder = velq::test::folderWithVelqCliAsTyped(folder.folder).getFullPathName();
    const auto run = runCommand(
        {"bash", "-c",
         "cd '" + mixes.getFullPathName() + "' && export PATH='" + cliFolder +
             "':\"$PATH\" MACHINES='" + machines.getFullPathName() + "' && " +
             recipe.replace("parallel ", "parallel --ssh '" + ssh.getFullPathName() + "' ")},
        300000);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto* machine : {"studio-a", "studio-b"})
        EXPECT_TRUE(run.output.contains("machines/" + juce::String(machine) + "/"))
            << machine << " rendered nothing: " << run.output;

    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        const auto alone =
            runVelqCli({"render", mixes.getChildFile(name + ".wav").getFullPathName(),
                        folder.path("alone.flac"), "--preset", "Cream Glue", "--offline"});
        ASSERT_EQ(alone.exitCode, 0) << alone.output;
        const auto returned = readSoundFile(mixes.getChildFile(name + ".velq.flac"));
        const auto expected = readSoundFile(folder / "alone.flac");
        EXPECT_EQ(returned.format, expected.format) << run.output;
        EXPECT_GT(returned.numFrames(), 0);
        EXPECT_TRUE(returned.samples == expected.samples);
        EXPECT_TRUE(mixes.getChildFile(name + ".wav").existsAsFile()) << "the original stays";
    }
    EXPECT_EQ(machines.getNumberOfChildFiles(juce::File::findFiles, "*"), 0);
    for (const auto& machine : machines.findChildFiles(juce::File::findDirectories, false))
        EXPECT_EQ(machine.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0)
            << "--cleanup leaves nothing on " << machine.getFileName();
}
} // namespace
} // namespace velq::test::climachines
