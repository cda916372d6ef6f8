#include "../cli/SoundFiles.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The built LV2 in Audacity (Debian's 3.2, which hosts LV2 but not VST3), as a user meets it:
// a fresh profile, VELQ registered at the first start, and applied to a selection. Audacity
// runs under a virtual X server and is driven through its scripting pipe (mod-script-pipe).
namespace audacity_test
{
using namespace velq::test;

constexpr int rate = 48000;
constexpr int startTimeoutMs = 60000;   // a loaded machine starts Audacity slowly
constexpr int commandTimeoutMs = 60000; // an effect over a few seconds of audio, or an export
constexpr int probeTimeoutMs = 5000;    // a started Audacity answers at once
constexpr int pollStepMs = 100;
constexpr const char* audacity = "/usr/bin/audacity";
constexpr const char* scriptingModule = "/usr/lib/audacity/modules/mod-script-pipe.so";

/** The scripting pipe's two ends; mod-script-pipe names them after the user, in /tmp. */
juce::File pipeFile(const char* direction)
{
    return juce::File("/tmp/audacity_script_pipe." + juce::String(direction) + "." +
                      juce::String((int)getuid()));
}

/** Holds a lock that keeps two of these tests on one machine (two builds, two engineers) from
    talking through the same pipe. */
class MachineWideLock
{
public:
    MachineWideLock() : fd(::open("/tmp/velq-audacity-e2e.lock", O_CREAT | O_RDWR, 0666))
    {
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~MachineWideLock()
    {
        if (fd >= 0)
            ::close(fd);
    }

private:
    int fd;
};

/** A profile of Audacity's own: the scripting module enabled (with the date Audacity checks
    it against), no splash screen, temporary files in the scratch folder, and WAV exported as
    32-bit float so that the comparison sees every bit. */
void writeProfile(const juce::File& home, const juce::File& temporaryFiles)
{
    const auto moduleTime = juce::File(scriptingModule).getLastModificationTime();
    const auto config = home.getChildFile(".config/audacity/audacity.cfg");
    config.getParentDirectory().createDirectory();
    config.replaceWithText("[Module]\nmod-script-pipe=1\n"
                           "[ModulePath]\nmod-script-pipe=" +
                           juce::String(scriptingModule) +
                           "\n"
                           "[ModuleDateTime]\nmod-script-pipe=" +
                           moduleTime.formatted("%Y-%m-%dT%H:%M:%S") +
                           "\n"
                           "[Directories]\nTempDir=" +
                           temporaryFiles.getFullPathName() +
                           "\n"
                           "[GUI]\nShowSplashScreen=0\n"
                           "[FileFormats]\nExportFormat_SF1=" +
                           juce::String(SF_FORMAT_WAV | SF_FORMAT_FLOAT) +
                           "\n"
                           "[FileFormats/ExportFormat_SF1_Type]\nWAV_10000=" +
                           juce::String(SF_FORMAT_WAV | SF_FORMAT_FLOAT) + "\n");
}

bool succeeded(const juce::String& answer)
{
    return answer.contains("BatchCommand finished: OK");
}

/** Audacity on a virtual X server of its own, with the built LV2 alone on its LV2 path. */
class AudacitySession
{
public:
    explicit AudacitySession(const juce::File& folder) : home(folder.getChildFile("home"))
    {
        const auto temporaryFiles = folder.getChildFile("audacity-temp");
        temporaryFiles.createDirectory();
        writeProfile(home, temporaryFiles);
        for (const auto* direction : {"to", "from"})
            pipeFile(direction).deleteFile(); // left by an Audacity that did not end cleanly
        const auto program = "echo $$ > '" + pid.getFullPathName() + "'; exec " + audacity;
        process.start(juce::StringArray{"/usr/bin/env", "HOME=" + home.getFullPathName(),
                                        "XDG_CONFIG_HOME=" + home.getFullPathName() + "/.config",
                                        "XDG_DATA_HOME=" + home.getFullPathName() + "/.local/share",
                                        juce::String("LV2_PATH=") + VELQ_LV2_DIR, "xvfb-run", "-a",
                                        "-s", "-screen 0 1280x1024x24", "sh", "-c", program},
                      0);
    }

    ~AudacitySession()
    {
        closePipe();
        const auto id = pid.loadFileAsString().trim().getIntValue();
        if (id > 0)
            ::kill(id, SIGTERM); // xvfb-run then ends its X server
        if (!process.waitForProcessToFinish(10000))
            process.kill();
        pid.deleteFile();
        for (const auto* direction : {"to", "from"})
            pipeFile(direction).deleteFile();
    }

    /** Opens both ends of the scripting pipe and waits until Audacity answers on them.
        Until it has started, Audacity answers a command with an empty line and nothing
        more, and it makes the pipe anew while it starts; a connection that gets no answer
        is closed (Audacity then makes a fresh pipe) and made again. */
    bool connect()
    {
        for (int waited = 0; waited < startTimeoutMs; waited += 100)
        {
            if (openPipe() && succeeded(command("Help: Command=Help", probeTimeoutMs)))
                return true;
            closePipe();
            if (!process.isRunning())
                return false;
            juce::Thread::sleep(100);
        }
        return false;
    }

    /** Sends one scripting command and returns Audacity's answer, which ends with
        "BatchCommand finished: OK" when it succeeded. */
    juce::String command(const juce::String& text, int timeoutMs = commandTimeoutMs)
    {
        const auto line = text + "\n";
        if (::write(toAudacity, line.toRawUTF8(), line.getNumBytesAsUTF8()) < 0)
            return "(could not write to Audacity)";
        juce::String answer;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!answer.contains("BatchCommand finished") || !answer.endsWith("\n\n"))
        {
            if ((int)(end - juce::Time::getMillisecondCounter()) <= 0)
                return answer + "(no answer from Audacity)";
            if (pipeReplaced())
                return answer + "(Audacity made its pipe anew)";
            pollfd readable{fromAudacity, POLLIN, 0};
            if (::poll(&readable, 1, pollStepMs) <= 0)
                continue;
            char buffer[4096];
            const auto n = ::read(fromAudacity, buffer, sizeof(buffer));
            if (n > 0)
                answer += juce::String::fromUTF8(buffer, (int)n);
            else
                juce::Thread::sleep(10); // no writer yet: Audacity opens its end to answer
        }
        return answer;
    }

    /** Audacity's record of the plug-in whose path (LV2 URI) this is, from its registry. */
    juce::StringPairArray registryEntry(const juce::String& path) const
    {
        const auto lines = juce::StringArray::fromLines(
            home.getChildFile(".config/audacity/pluginregistry.cfg").loadFileAsString());
        juce::StringPairArray entry, section;
        for (const auto& line : lines)
        {
            if (line.startsWith("["))
            {
                if (section["Path"] == path)
                    return section;
                section.clear();
            }
            else if (line.contains("="))
                section.set(line.upToFirstOccurrenceOf("=", false, false),
                            line.fromFirstOccurrenceOf("=", false, false));
        }
        return section["Path"] == path ? section : entry;
    }

private:
    /** The command end opens only while Audacity reads it; the answer end at once. */
    bool openPipe()
    {
        toAudacity = ::open(pipeFile("to").getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (toAudacity < 0)
            return false;
        ::fcntl(toAudacity, F_SETFL, 0);
        fromAudacity =
            ::open(pipeFile("from").getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        return fromAudacity >= 0;
    }

    /** True once the files are other pipes than the ones this session holds open. */
    bool pipeReplaced() const
    {
        struct stat held, named;
        return ::fstat(toAudacity, &held) != 0 ||
               ::stat(pipeFile("to").getFullPathName().toRawUTF8(), &named) != 0 ||
               held.st_ino != named.st_ino;
    }

    void closePipe()
    {
        for (auto* fd : {&toAudacity, &fromAudacity})
            if (*fd >= 0)
            {
                ::close(*fd);
                *fd = -1;
            }
    }

    juce::File home;
    juce::File pid = juce::File::createTempFile(".pid");
    juce::ChildProcess process;
    int toAudacity = -1, fromAudacity = -1;
};

// What Audacity 3.2 makes of VELQ's latency and of the offline flag: it leaves the plug-in's
// "Free Wheeling" port at its default (off), so VELQ uses its realtime oversampling choice,
// and it does not compensate the latency VELQ reports (it connects the latency port again
// as an ordinary control port, so its compensation reads 0). The result is therefore what
// velq-cli renders with --keep-latency: the processed audio, late by the latency, its end cut.
TEST(Audacity, RegistersVelqAsValidAndAppliesItAsVelqCliRendersWithoutCompensation)
{
    if (VELQ_SANITIZED_BUILD)
        GTEST_SKIP() << "the sanitizer builds make no LV2";
    for (const auto* needed : {audacity, scriptingModule, "/usr/bin/xvfb-run"})
        if (!juce::File(needed).existsAsFile())
            GTEST_SKIP() << needed << " is not installed (tools/setup-deps.sh installs it)";

    ScratchFolder folder;
    const auto input = folder / "in.wav", applied = folder / "audacity.wav",
               expected = folder / "velq-cli.wav";
    ASSERT_TRUE(writeSoundFile(input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, 2,
                               noiseSamples(2, rate * 2, 0.5, 3)));
    const auto cli = runVelqCli({"render", input.getFullPathName(), expected.getFullPathName(),
                                 "--keep-latency", "--quiet"});
    ASSERT_EQ(cli.exitCode, 0) << cli.output;

    const MachineWideLock lock;
    AudacitySession session(folder.folder);
    ASSERT_TRUE(session.connect()) << "Audacity did not open its scripting pipe";

    for (const auto& command :
         {"Import2: Filename=\"" + input.getFullPathName() + "\"", juce::String("SelectAll:"),
          juce::String("Velq:"), // the scripting name Audacity gives VELQ
          "Export2: Filename=\"" + applied.getFullPathName() + "\" NumChannels=2"})
    {
        const auto answer = session.command(command);
        ASSERT_TRUE(succeeded(answer)) << command << " -> " << answer;
    }
    // Registered at the first start (Audacity answers commands once it has started).
    const auto entry = session.registryEntry(JucePlugin_LV2URI);
    EXPECT_EQ(entry["Valid"], "1") << entry.getDescription();
    EXPECT_EQ(entry["Enabled"], "1") << entry.getDescription();

    const auto output = readSoundFile(applied), reference = readSoundFile(expected);
    ASSERT_EQ(output.numChannels, 2);
    ASSERT_EQ(output.numFrames(), reference.numFrames()) << "Audacity keeps the selection's length";
    for (size_t i = 0; i < output.samples.size(); ++i)
        ASSERT_NEAR(output.samples[i], reference.samples[i], 1.0e-6)
            << "frame " << i / 2 << ", channel " << i % 2;
}
} // namespace audacity_test
