/*
 * Runs whole processors on constant or noise input and checks what a host would notice: fixed
 * answers, block handling, fades on parameter changes, latency, bypass and the start of a render.
 * A constant 1.0 turns the output into a direct reading of the gain, while noise serves the
 * sample-by-sample comparisons. Order matters throughout: values set before prepareToPlay are in
 * force from the first sample, values set afterwards go through a fade or a glide. Latency appears
 * twice, as getReportedLatency, which follows the audio processing, and as getLatencySamples,
 * which the host sees and which a timer brings up to date later.
 */
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace velq::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int fadeSamples = 192; // 4 ms at 48 kHz

/** Raised-cosine gain after k fade steps out of fadeSamples. */
float fadeCurve(int k)
{
    const auto g = juce::jlimit(0.0f, 1.0f, (float)k / fadeSamples);
    return 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * g);
}

/** Runs a constant 1.0 through a processor (no oversampling, so the path is exact) and
    returns the output with a parameter change applied after `settle` samples. */
std::vector<float> gainAroundChange(const char* id, float value, int settle = 4096,
                                    int after = 4096, int blockSize = 64)
{
    auto processor = makePrepared(0, rate, blockSize);
    auto before = process(*processor, makeConstant(settle, 1.0f), blockSize);
    setParameter(*processor, id, value);
    auto out = process(*processor, makeConstant(after, 1.0f), blockSize);
    return out.left;
}
} // namespace

TEST(ProcessorAnswers, FixedAnswersAndBuses)
{
    VelqAudioProcessor p;
    EXPECT_EQ(p.getName(), "VELQ");
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    // An index beyond the single program still gets the name.
    EXPECT_EQ(p.getProgramName(5), "Default");
    ASSERT_NE(p.getBypassParameter(), nullptr);
    EXPECT_EQ(p.getBypassParameter(), p.apvts.getParameter("bypass"));
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getTotalNumInputChannels(), 2);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
}

TEST(ProcessorAnswers, OnlyStereoInAndOutIsSupported)
{
    VelqAudioProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    const Case cases[] = {{Set::stereo(), Set::stereo(), true},
                          {Set::mono(), Set::stereo(), false},
                          {Set::stereo(), Set::mono(), false},
                          {Set::mono(), Set::mono(), false},
                          {Set::disabled(), Set::stereo(), false},
                          {Set::stereo(), Set::disabled(), false},
                          {Set::create5point1(), Set::create5point1(), false}};
    for (const auto& c : cases)
    {
        // One input and one output bus, as the processor has, so the channel sets alone decide the
        // answer.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(p.checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(ProcessorLifecycle, BlockSizeZeroPreparesForSingleSampleChunks)
{
    // A maximum of 0 must still leave room to work in; the 300-sample blocks below then have to be
    // cut up, and the output must stay finite to the end.
    auto p = makePrepared(1, rate, 0);
    const auto input = makeNoise(4096, 0.5f);
    const auto output = process(*p, input, 300); // longer than the prepared maximum
    for (int i = 0; i < output.size(); ++i)
        ASSERT_TRUE(std::isfinite(output.left[(size_t)i]) &&
                    std::isfinite(output.right[(size_t)i]));
}

TEST(ProcessorLifecycle, HostBlocksLongerThanPreparedAreSplitIntoChunks)
{
    // The same audio in 64-sample blocks and in 1000-sample blocks (prepared for 64)
    // must give identical output: chunking is invisible.
    const auto input = makeNoise(8192, 0.5f);
    auto small = makePrepared(1, rate, 64);
    auto large = makePrepared(1, rate, 64);
    const auto a = process(*small, input, 64);
    // 1000 is no multiple of 64: each full block splits into 15 chunks of 64 and one of 40. The
    // chunk borders therefore drift away from those of the first run, and exact equality shows
    // that no state depends on where they fall.
    const auto b = process(*large, input, 1000);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(ProcessorLifecycle, FewerThanTwoChannelsAreLeftAlone)
{
    auto p = makePrepared(1, rate, 64);
    juce::AudioBuffer<float> mono(1, 64);
    for (int i = 0; i < 64; ++i)
        mono.setSample(0, i, 0.25f);
    juce::MidiBuffer midi;
    // With one channel the block must return before any processing, so the samples are compared
    // exactly.
    p->processBlock(mono, midi);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(mono.getSample(0, i), 0.25f);
}

// The input level is unchanged by these settings at default gains, so the output is the fade curve
// alone. bSatType dips although satLink is on by default, unlike the linked bLowFreq in the next
// test.
TEST(ReconfigurationFade, StructuralChangeDipsToSilenceWithRaisedCosine)
{
    // Every structural field triggers the same 4 ms dip to silence and back.
    const std::pair<const char*, float> changes[] = {
        {"eqMode", 1},   {"satMode", 1},  {"eqBypass", 1}, {"satBypass", 1}, {"vintage", 1},
        {"aSatType", 1}, {"bSatType", 1}, {"aLowFreq", 0}, {"aHighFreq", 7}};
    for (const auto& [id, value] : changes)
    {
        SCOPED_TRACE(id);
        const auto out = gainAroundChange(id, value);
        for (int k = 0; k < 2 * fadeSamples + 8; ++k)
        {
            // Falls over samples 0 to 191 and rises over 192 to 383. Sample 0 already has one step
            // taken, fadeCurve(191); sample 191 is fadeCurve(0), the silent point; sample 192 is
            // fadeCurve(1) and sample 383 is back at 1. The last eight samples check that the gain
            // stays there.
            const auto expected =
                k < fadeSamples ? fadeCurve(fadeSamples - 1 - k) : fadeCurve(k - fadeSamples + 1);
            ASSERT_NEAR(out[(size_t)k], expected, 2e-5f) << "sample " << k;
        }
        EXPECT_EQ(out[fadeSamples - 1], 0.0f);
        EXPECT_NEAR(out[4095], 1.0f, 1e-6f); // mid/side coding is not bit-exact
    }
}

// eqLink is on by default, so side b's own frequency is not in use. Exact equality with 1.0 rules
// out even a slight dip.
TEST(ReconfigurationFade, LinkedSideFrequencyAloneChangesNothing)
{
    const auto out = gainAroundChange("bLowFreq", 0);
    for (auto v : out)
        ASSERT_EQ(v, 1.0f);
}

TEST(ReconfigurationFade, GainMoveGlidesWithoutDip)
{
    const auto out = gainAroundChange("inputTrim", -6.0f);
    const auto target = juce::Decibels::decibelsToGain(-6.0f);
    // The gain may only fall, and never below the target of about 0.501; the small margins allow
    // for float rounding.
    for (size_t i = 1; i < out.size(); ++i)
    {
        ASSERT_LE(out[i], out[i - 1] + 1e-7f) << "not monotonic at " << i;
        ASSERT_GE(out[i], target - 1e-5f);
    }
    // 20 ms at 48 kHz is 960 samples, so index 959 is the last one of the ramp.
    EXPECT_NEAR(out[959], target, 1e-4f); // 20 ms ramp
}

TEST(ReconfigurationFade, ChangeDuringFadeInIsTakenUpAfterIt)
{
    auto processor = makePrepared(0, rate, 16);
    process(*processor, makeConstant(4096, 1.0f), 16);
    setParameter(*processor, "eqMode", 1);
    // 192 samples down and 64 of the way up, so the last one stands at fadeCurve(64), which is
    // 0.25.
    auto first = process(*processor, makeConstant(fadeSamples + 64, 1.0f), 16).left;
    ASSERT_EQ(first[fadeSamples - 1], 0.0f);
    ASSERT_GT(first.back(), 0.0f); // fading in now
    setParameter(*processor, "vintage", 1);
    auto rest = process(*processor, makeConstant(4096, 1.0f), 16).left;

    // The fade-in completes (gain 1) before the second dip starts.
    const auto remainingFadeIn = fadeSamples - 64;
    EXPECT_NEAR(rest[(size_t)remainingFadeIn - 1], 1.0f, 1e-6f);
    EXPECT_LT(rest[(size_t)remainingFadeIn + 8], 1.0f);
    EXPECT_EQ(rest[(size_t)remainingFadeIn + fadeSamples - 1], 0.0f);
    EXPECT_NEAR(rest.back(), 1.0f, 1e-6f);
}

TEST(ReconfigurationFade, OversamplingChangeTakesEffectAtTheSilentPoint)
{
    auto processor = makePrepared(0, rate, 32);
    process(*processor, makeConstant(2048, 1.0f), 32);
    EXPECT_EQ(processor->getReportedLatency(), 0);
    setParameter(*processor, "osRealtime", 3);
    // Ends one sample short of the silent point, which is the 192nd sample after the change. The
    // two samples that follow cross it, and only then may the new latency show, since switching
    // earlier would be audible.
    process(*processor, makeConstant(fadeSamples - 1, 1.0f), 32);
    EXPECT_EQ(processor->getReportedLatency(), 0) << "changed before the silent point";
    process(*processor, makeConstant(2, 1.0f), 32);
    EXPECT_GT(processor->getReportedLatency(), 0);
}

// The parameter is the oversampling choice handed to makePrepared.
class BypassAlignment : public ::testing::TestWithParam<int>
{
};

TEST_P(BypassAlignment, SettledBypassIsTheInputDelayedByTheLatency)
{
    auto processor = makePrepared(GetParam(), rate, 256);
    // Set after prepare, so the switch to bypass runs as a crossfade and the comparison has to
    // wait for it to finish.
    setParameter(*processor, "bypass", 1);
    setParameter(*processor, "inputTrim", 6); // bypass ignores the trim
    const auto input = makeNoise(48000, 0.8f);
    const auto output = process(*processor, input, 256);
    const auto latency = processor->getLatencySamples();
    EXPECT_EQ(latency, processor->getReportedLatency());
    if (GetParam() == 0)
        EXPECT_EQ(latency, 0);
    else
        EXPECT_GT(latency, 0);

    // Starting at 4800, or 100 ms, also keeps i - latency from going negative as long as the
    // latency is no more than 4800 samples. Equality is exact: a settled bypass must not leave a
    // trace of the processed path.
    for (int i = 4800; i < input.size(); ++i) // after the 20 ms crossfade
    {
        ASSERT_EQ(output.left[(size_t)i], input.left[(size_t)(i - latency)]) << i;
        ASSERT_EQ(output.right[(size_t)i], input.right[(size_t)(i - latency)]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOversamplingChoice, BypassAlignment, ::testing::Values(0, 1, 2, 3));

TEST(Latency, GrowsWithTheOversamplingFactor)
{
    // Below any latency, so that choice 0 with its latency of 0 passes the strict comparison.
    int previous = -1;
    for (int choice = 0; choice < 4; ++choice)
    {
        auto p = makePrepared(choice);
        EXPECT_GT(p->getLatencySamples(), previous);
        previous = p->getLatencySamples();
    }
}

TEST(Latency, ReachesTheHostWithinOneTimerTick)
{
    auto processor = makePrepared(0, rate, 128);
    ASSERT_EQ(processor->getLatencySamples(), 0);
    setParameter(*processor, "osRealtime", 2);
    process(*processor, makeConstant(1024, 0.1f), 128);
    const auto expected = processor->getReportedLatency();
    // If this were 0, the host's value would match at once and the wait below would prove nothing.
    ASSERT_GT(expected, 0);
    // The latency timer runs every 50 ms; allow for a loaded machine.
    for (int waited = 0; waited < 2000 && processor->getLatencySamples() != expected; waited += 10)
        pumpMessages(10);
    // The loop also ends after 2000 ms without a match, so the result is checked again here.
    EXPECT_EQ(processor->getLatencySamples(), expected);
}

TEST(Latency, OfflineRenderingUsesTheRenderChoice)
{
    VelqAudioProcessor processor;
    // The two choices differ on purpose: choice 0 has no latency, so matching a processor prepared
    // with choice 3 shows that osRender was used. The offline flag is set before prepareToPlay,
    // which picks the choice.
    setParameter(processor, "osRealtime", 0);
    setParameter(processor, "osRender", 3);
    processor.setNonRealtime(true);
    processor.prepareToPlay(rate, 512);
    auto realtime = makePrepared(3);
    EXPECT_EQ(processor.getLatencySamples(), realtime->getLatencySamples());
    EXPECT_GT(processor.getLatencySamples(), 0);
}

// JUCE's LV2 wrapper would write the host's lv2:enabled port into getBypassParameter() before
// every block, overwriting VELQ's "bypass" and notifying its listeners each time. Without a
// bypass parameter it calls processBlockBypassed while the host disables the plug-in.
TEST(HostBypass, Lv2HostsBypassThroughProcessBlockBypassedAndNothingOfItIsSaved)
{
    VelqAudioProcessor plain;
    EXPECT_EQ(plain.getBypassParameter(), plain.apvts.getParameter("bypass"));

    auto lv2 = makeAsLv2();
    EXPECT_EQ(lv2->getBypassParameter(), nullptr);
    lv2->setPlayConfigDetails(2, 2, rate, 256);
    lv2->prepareToPlay(rate, 256);
    const auto input = makeNoise(256, 0.5f);
    // The last argument sends the blocks through processBlockBypassed, as the wrapper does while
    // the host has the plug-in disabled.
    process(*lv2, input, 256, true);
    EXPECT_TRUE(lv2->isBypassedByHost());
    EXPECT_EQ(getParameter(*lv2, "bypass"), 0.0f) << "the host's bypass is not VELQ's";

    juce::MemoryBlock state;
    lv2->getStateInformation(state);
    // A second processor loads the state, so the check covers what was saved rather than what the
    // first one still holds.
    VelqAudioProcessor reloaded;
    reloaded.setStateInformation(state.getData(), (int)state.getSize());
    EXPECT_EQ(getParameter(reloaded, "bypass"), 0.0f) << "the host keeps its own bypass";

    // One ordinary processBlock run must clear the flag again.
    process(*lv2, input, 256);
    EXPECT_FALSE(lv2->isBypassedByHost());
}

// Covers all four combinations of the two switches; only with both off may the processed signal be
// heard.
TEST(HostBypass, EitherBypassGivesTheDelayedInput)
{
    struct Case
    {
        bool velqBypass, hostBypass, dry;
    };
    for (const auto& c : {Case{true, false, true}, Case{false, true, true}, Case{true, true, true},
                          Case{false, false, false}})
    {
        SCOPED_TRACE(juce::String("bypass ") + (c.velqBypass ? "on" : "off") + ", host " +
                     (c.hostBypass ? "on" : "off"));
        auto processor = makeAsLv2();
        // Drive makes the processed signal differ from the input, and oversampling gives a latency
        // above 0, so a dry path that forgot its delay would be noticed.
        setParameter(*processor, "aDrive", 12);
        setParameter(*processor, "osRealtime", 2);
        processor->setPlayConfigDetails(2, 2, rate, 256);
        processor->prepareToPlay(rate, 256);
        setParameter(*processor, "bypass", c.velqBypass ? 1.0f : 0.0f);

        const auto input = makeNoise(9600, 0.5f);
        const auto output = process(*processor, input, 256, c.hostBypass);
        const auto latency = processor->getLatencySamples();
        ASSERT_GT(latency, 0);
        int same = 0;
        for (int i = 4800; i < input.size(); ++i) // after the 20 ms crossfade
            same += output.left[(size_t)i] == input.left[(size_t)(i - latency)] ? 1 : 0;
        // Dry means that all 4800 compared samples match exactly. In the undriven sense one
        // mismatch is enough to count as processed, which is what the last case expects.
        EXPECT_EQ(same == input.size() - 4800, c.dry) << same << " samples dry";
    }
}

// After prepare every smoother starts at its parameter's value: a render that starts right
// after prepare (a host that prepares again before a bounce, velq-cli render) is the same
// as a render that had a second of silence to settle in first.
TEST(RenderStart, BounceRightAfterPrepareEqualsTheSameRenderAfterPreRoll)
{
    // One set of parameter values for a render. The first entry turns both links off so that the
    // values for side b take effect as well.
    struct Settings
    {
        const char* what;
        std::vector<std::pair<const char*, float>> values;
        bool offline;
    };
    const std::vector<Settings> table{
        {"gains, drive, mix and trims",
         {{"inputTrim", -7.5f},
          {"aLowGain", 5},
          {"bHighGain", -4},
          {"eqLink", 0},
          {"aDrive", 12},
          {"aMix", 60},
          {"aOutputTrim", -5},
          {"satLink", 0},
          {"bDrive", 4},
          {"bOutputTrim", 3}},
         false},
        {"Grit at full drive, auto gain off, offline at 8x",
         {{"aSatType", 1},
          {"bSatType", 1},
          {"aDrive", 18},
          {"autoGain", 0},
          {"vintage", 1},
          {"osRender", 3}},
         true},
        {"bypassed", {{"bypass", 1}, {"aDrive", 9}}, false},
    };
    const auto material = makeNoise(24000, 0.4f, 5);
    for (const auto& settings : table)
    {
        SCOPED_TRACE(settings.what);
        std::array<StereoSignal, 2> renders;
        // Pass 0 renders straight after prepare, pass 1 after 48000 samples of silence. Each pass
        // gets a new processor, so no filter or smoother state carries over.
        for (int preRoll = 0; preRoll < 2; ++preRoll)
        {
            VelqAudioProcessor processor;
            // Has to come before prepareToPlay: values set later would glide in, and the pass
            // without pre-roll would then differ.
            for (const auto& [id, value] : settings.values)
                setParameter(processor, id, value);
            processor.setNonRealtime(settings.offline);
            processor.setPlayConfigDetails(2, 2, rate, 512);
            processor.prepareToPlay(rate, 512);
            if (preRoll == 1)
                process(processor, makeConstant((int)rate, 0.0f), 512);
            renders[(size_t)preRoll] = process(processor, material, 512);
        }
        // Equal down to the rounding of filter states that the silence leaves at denormal
        // size (the start-up glide made differences up to -26 dBFS).
        float largest = 0.0f;
        // Takes the largest difference over both channels; the limit of 1.0e-7 is -140 dBFS.
        for (int i = 0; i < material.size(); ++i)
            largest = std::max(
                {largest, std::abs(renders[0].left[(size_t)i] - renders[1].left[(size_t)i]),
                 std::abs(renders[0].right[(size_t)i] - renders[1].right[(size_t)i])});
        EXPECT_LT(largest, 1.0e-7f);
    }
}
