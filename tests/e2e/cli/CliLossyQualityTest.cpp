#include "SoundFiles.h"
#include "support/BuildKind.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

namespace velq::test::clilossy
{
namespace
{
constexpr int rate = 44100;

/** What ffprobe reads in a file, in kb/s: "stream=bit_rate" is what the stream states (an
    MP3 frame's bitrate, a Vorbis header's nominal bitrate), "format=bit_rate" the file's
    size over its duration. */
double probedKbps(const juce::File& file, const char* entry)
{
    const auto run = runCommand({"ffprobe", "-v", "error", "-show_entries", entry, "-of", "csv=p=0",
                                 file.getFullPathName()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output.trim().getDoubleValue() / 1000.0;
}

/** Chords with a little noise, five seconds: a signal the encoders treat like music. */
std::vector<double> musicSamples()
{
    auto samples = noiseSamples(2, 5 * rate, 0.01);
    const auto add = [&](double frequency, double amplitude)
    {
        const auto tone = sineSamples(2, 5 * rate, amplitude, frequency, rate);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] += tone[i] * (i % 2 == 0 ? 1.0 : 0.8);
    };
    for (const auto& [frequency, amplitude] : {std::pair{110.0, 0.2}, std::pair{277.2, 0.15},
                                               std::pair{659.3, 0.1}, std::pair{2637.0, 0.05}})
        add(frequency, amplitude);
    return samples;
}

/** The inputs: lossless, and made lossy by ffmpeg's encoders (LAME and libvorbis), not by
    the libsndfile that velq-cli encodes with. */
struct Inputs : ScratchFolder
{
    Inputs()
    {
        EXPECT_TRUE(writeSoundFile(*this / "lossless.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate,
                                   2, musicSamples()));
        encode({"-c:a", "libmp3lame", "-b:a", "192k"}, "mp3-192k.mp3");
        encode({"-c:a", "libvorbis", "-q:a", "3"}, "vorbis-q3.ogg");
    }
    void encode(const juce::StringArray& codec, const char* name) const
    {
        const auto run = runCommand(joinArguments(
            {{"ffmpeg", "-v", "error", "-y", "-i", path("lossless.wav")}, codec, {path(name)}}));
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
};

struct QualityCase
{
    const char* input;
    const char* output;
    const char* reportSays; // the format line's start
    double minimumKbps;     // of the output's stream, as ffprobe reads it; 0: the input's
    double maximumKbps;
};

TEST(CliLossyQuality, LossyOutputsKeepTheInputsBitrateAndTheHighestForLosslessInputs)
{
    Inputs inputs;
    const auto cases = casesForThisBuild<QualityCase>(
        {
            {"lossless.wav", "out.mp3",
             "format: MP3, constant bitrate 320 kb/s (the highest: the input is lossless)", 320,
             320},
            // libvorbis's quality 10 aims at 499.8 kb/s for stereo at 44.1 kHz.
            {"lossless.wav", "out.ogg",
             "format: Ogg Vorbis, variable bitrate, quality 1.00, nominal 500 kb/s (the highest: "
             "the input is lossless)",
             499, 500},
            {"mp3-192k.mp3", "out.mp3", "format: MP3, constant bitrate 192 kb/s (matching", 192,
             192},
            {"mp3-192k.mp3", "out.ogg", "format: Ogg Vorbis, variable bitrate, quality 0.", 0, 230},
            // libvorbis's quality 3 aims at 112 kb/s, stated in the file's header.
            {"vorbis-q3.ogg", "out.mp3",
             "format: MP3, constant bitrate 112 kb/s (matching the input's nominal 112 kb/s)", 112,
             112},
            {"vorbis-q3.ogg", "out.ogg",
             "format: Ogg Vorbis, variable bitrate, quality 0.30, nominal 112 kb/s (matching the "
             "input's nominal 112 kb/s)",
             112, 113},
        },
        1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.input) + " -> " + c.output);
        const auto input = inputs / c.input, output = inputs / c.output;
        output.deleteFile();
        const auto run = runVelqCli({"render", input.getFullPathName(), output.getFullPathName()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains(c.reportSays)) << run.output;

        const auto outputKbps = probedKbps(output, "stream=bit_rate");
        // A lossy input's own figure: an MP3's frame bitrate, what Vorbis states, or at least
        // its size over its duration.
        const auto inputKbps =
            c.minimumKbps > 0 ? c.minimumKbps : 0.97 * probedKbps(input, "format=bit_rate");
        EXPECT_GE(outputKbps, inputKbps);
        EXPECT_LE(outputKbps, c.maximumKbps);
        if (juce::String(c.output).endsWith(".mp3")) // constant: the whole file at that rate
        {
            EXPECT_NEAR(probedKbps(output, "format=bit_rate"), outputKbps, 0.01 * outputKbps);
        }
    }
}

TEST(CliLossyQuality, QualityOptionSetsTheLevelOrTheBitrate)
{
    Inputs inputs;
    struct Case
    {
        const char* output;
        const char* quality;
        double kbps; // the output stream's, by ffprobe
    };
    // MP3 at 44.1 kHz spans 32 to 320 kb/s; libvorbis aims at 160 kb/s with quality 5 and
    // 64 kb/s with quality 0 at this rate and channel count.
    const auto cases = casesForThisBuild<Case>({{"q.mp3", "0", 32},
                                                {"q.mp3", "1", 320},
                                                {"q.mp3", "128k", 128},
                                                {"q.mp3", "150kbps", 160},
                                                {"q.ogg", "0.5", 160},
                                                {"q.ogg", "0", 64},
                                                {"q.ogg", "160k", 160}},
                                               1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.output) + " --quality " + c.quality);
        const auto output = inputs / c.output;
        const auto run = runVelqCli({"render", inputs.path("mp3-192k.mp3"),
                                     output.getFullPathName(), "--quality", c.quality});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains("(--quality ")) << run.output;
        EXPECT_NEAR(probedKbps(output, "stream=bit_rate"), c.kbps, 0.5);
    }
}

TEST(CliLossyQuality, QualityIsRefusedWhereItMeansNothing)
{
    Inputs inputs;
    const std::pair<juce::StringArray, const char*> cases[] = {
        {{"out.flac", "--quality", "0.5"},
         "--quality applies to MP3, Ogg Vorbis and Opus output, not to FLAC 16-bit"},
        {{"out.mp3", "--quality", "2"},
         "--quality expects a number from 0 (the smallest file) to 1 (the best sound), or a "
         "bitrate such as 192k, got '2'"},
        {{"out.mp3", "--quality", "loud"}, "got 'loud'"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(message);
        const auto run = runVelqCli(joinArguments(
            {{"render", inputs.path("lossless.wav"), inputs.path(arguments[0].toRawUTF8())},
             {arguments[1], arguments[2]}}));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains(message)) << run.output;
        EXPECT_FALSE((inputs / arguments[0].toRawUTF8()).exists());
    }
}

TEST(CliLossyQuality, JsonReportNamesTheBitrateMode)
{
    Inputs inputs;
    const auto run = runVelqCli(
        {"render", inputs.path("mp3-192k.mp3"), inputs.path("out.mp3"), "--report", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto report = juce::JSON::parse(run.output.trim());
    EXPECT_EQ(report["format"].toString(), "MP3");
    EXPECT_EQ(report["encoding"]["bitrateMode"].toString(), "constant") << run.output;
    EXPECT_EQ((int)report["encoding"]["kbps"], 192) << run.output;
}
} // namespace
} // namespace velq::test::clilossy
