// The plug-in's output, sample for sample, for a table of settings: every factory preset,
// Cream and Grit at each oversampling choice in real time and offline, and a few renders
// that move structural and continuous settings while audio runs (reconfiguration fades,
// the bypass crossfade against the latency-aligned dry path, smoother ramps). Refactoring
// must leave every render within 1e-5 (-100 dBFS) of the references checked in beside
// this file, at every sample. Not bit for bit: the saturation models run both sides in
// SIMD lanes with approximated exp, log and tanh, whose last bits may differ between
// compilers and processors (SSE2, NEON, the scalar fallback) while staying far below
// what a float sample can show. Anything the code is meant to keep lands well inside
// the tolerance; a real change of the sound does not.
//
// References: tests/unit/processor/render-references/<setting>.f32, raw little-endian float32,
// interleaved left/right, 4096 frames at the setting's rate.
//
// Regenerate them only on purpose, when the output is meant to change (then say why in the
// commit):
//
//     VELQ_REGENERATE_RENDER_REFERENCES=1 build/tests/velq_tests
//     --gtest_filter='RenderRegression.*'
#include "presets/VelqPresetManager.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace velq::test::render_regression
{
namespace
{
constexpr int numFrames = 4096;
constexpr int maxBlockSize = 512;
// Hosts do not always send full blocks: the render cycles through these lengths.
constexpr int blockSizes[] = {512, 128, 300, 512, 64, 511, 1, 256};

struct Change
{
    int frame; // applied before the first block that starts at or after this frame
    const char* id;
    float value;
};

struct Setting
{
    std::string name;
    int factoryPreset = -1;      // applied first when not -1
    std::vector<Change> initial; // set before prepare: processing starts at these values
    std::vector<Change> changes; // set while rendering
    bool offline = false;
    double rate = 48000.0;
};

/** A short stereo phrase: a bass note and a chord with plucked envelopes, a noise hat,
    panned differently so that mid and side differ, peaking near -3 dBFS. */
StereoSignal musicLikeSignal(double rate)
{
    constexpr double twoPi = 6.283185307179586;
    StereoSignal signal{std::vector<float>(numFrames), std::vector<float>(numFrames)};
    std::uint32_t noiseState = 0x12345678u;
    for (int i = 0; i < numFrames; ++i)
    {
        const double t = i / rate;
        const double beat = std::fmod(t, 0.03);
        const double bass = 0.35 * std::sin(twoPi * 55.0 * t) * std::exp(-t * 6.0);
        double chord = 0.0;
        for (double f : {220.0, 277.18, 329.63, 440.0})
            chord += 0.09 * std::sin(twoPi * f * t + f * 0.01);
        chord *= std::min(1.0, t * 200.0) * std::exp(-t * 3.0);
        noiseState = noiseState * 1664525u + 1013904223u;
        const double noise = ((double)(noiseState >> 8) / 8388608.0 - 1.0);
        const double hat = 0.12 * noise * std::exp(-beat * 400.0);
        signal.left[(size_t)i] = (float)(bass + 0.8 * chord + 0.4 * hat);
        signal.right[(size_t)i] = (float)(0.9 * bass + 0.5 * chord - 0.7 * hat);
    }
    return signal;
}

std::vector<Setting> settings()
{
    std::vector<Setting> table;

    VelqAudioProcessor probe;
    VelqPresetManager presets(probe.apvts, juce::File());
    for (int i = 0; i < presets.getFactoryCount(); ++i)
    {
        auto slug = presets.getPresets()[i].name.toLowerCase().replaceCharacter(' ', '-');
        table.push_back({"preset-" + slug.toStdString(), i});
    }

    const char* osNames[] = {"1x", "2x", "4x", "8x"};
    for (int character = 0; character < 2; ++character)
        for (int choice = 0; choice < 4; ++choice)
            for (bool offline : {false, true})
            {
                Setting s;
                s.name = std::string(character == 0 ? "cream-" : "grit-") + osNames[choice] +
                         (offline ? "-offline" : "-realtime");
                s.offline = offline;
                s.initial = {{0, offline ? "osRender" : "osRealtime", (float)choice},
                             {0, "aSatType", (float)character},
                             {0, "bSatType", (float)character},
                             {0, "aDrive", 11.0f},
                             {0, "bDrive", 11.0f}};
                table.push_back(s);
            }

    // Bypass ramps in and out against the dry path delayed by the 4x latency.
    table.push_back({"move-bypass-grit-4x",
                     -1,
                     {{0, "osRealtime", 2},
                      {0, "aSatType", 1},
                      {0, "bSatType", 1},
                      {0, "aDrive", 14},
                      {0, "bDrive", 14}},
                     {{900, "bypass", 1}, {2600, "bypass", 0}}});
    // Structural changes: each fades out, takes effect at silence and fades back in; the
    // oversampling change alters the latency mid-render. At 44.1 kHz.
    Setting structural{"move-structure-44k1",
                       -1,
                       {{0, "aDrive", 6}, {0, "bDrive", 9}, {0, "satLink", 0}},
                       {{700, "osRealtime", 3},
                        {700, "eqMode", 1},
                        {1800, "satMode", 1},
                        {1800, "vintage", 1},
                        {1810, "aSatType", 1},
                        {2900, "eqBypass", 1},
                        {3300, "satBypass", 1},
                        {3300, "osRealtime", 0}}};
    structural.rate = 44100.0;
    table.push_back(structural);
    // Continuous settings glide without a fade; unlinked M/S sides differ.
    table.push_back({"move-smoothers-ms-unlinked",
                     -1,
                     {{0, "eqMode", 1},
                      {0, "satMode", 1},
                      {0, "eqLink", 0},
                      {0, "satLink", 0},
                      {0, "aLowGain", 4},
                      {0, "bHighGain", -5},
                      {0, "bLowFreq", 6},
                      {0, "aHighFreq", 1},
                      {0, "aDrive", 8},
                      {0, "bDrive", 16},
                      {0, "bSatType", 1},
                      {0, "aMix", 60},
                      {0, "bOutputTrim", -6}},
                     {{1000, "inputTrim", 6},
                      {1000, "aLowGain", -6},
                      {1500, "bDrive", 2},
                      {2000, "aMix", 100},
                      {2500, "aOutputTrim", 9},
                      {3000, "autoGain", 0}}});
    // The render oversampling choice offline, with linking on and a preset's settings.
    table.push_back({"move-offline-preset-linked",
                     3,
                     {{0, "osRender", 3}},
                     {{1200, "aDrive", 2}, {2400, "bHighGain", 6}, {2400, "aHighGain", -3}},
                     true});
    return table;
}

StereoSignal render(const Setting& setting)
{
    VelqAudioProcessor processor;
    if (setting.factoryPreset >= 0)
    {
        VelqPresetManager presets(processor.apvts, juce::File());
        presets.applyPreset(setting.factoryPreset);
    }
    for (const auto& change : setting.initial)
        setParameter(processor, change.id, change.value);
    processor.setNonRealtime(setting.offline);
    processor.setPlayConfigDetails(2, 2, setting.rate, maxBlockSize);
    processor.prepareToPlay(setting.rate, maxBlockSize);

    auto output = musicLikeSignal(setting.rate);
    juce::MidiBuffer midi;
    size_t nextChange = 0;
    int blockIndex = 0;
    for (int start = 0; start < numFrames;)
    {
        while (nextChange < setting.changes.size() && setting.changes[nextChange].frame <= start)
        {
            const auto& change = setting.changes[nextChange++];
            setParameter(processor, change.id, change.value);
        }
        const auto length =
            std::min(blockSizes[blockIndex++ % (int)std::size(blockSizes)], numFrames - start);
        float* channels[] = {output.left.data() + start, output.right.data() + start};
        juce::AudioBuffer<float> block(channels, 2, length);
        processor.processBlock(block, midi);
        start += length;
    }
    return output;
}

juce::File referenceFile(const Setting& setting)
{
    return juce::File(VELQ_SOURCE_DIR)
        .getChildFile("tests/unit/processor/render-references")
        .getChildFile(setting.name + ".f32");
}

juce::MemoryBlock encode(const StereoSignal& signal)
{
    juce::MemoryOutputStream stream;
    for (int i = 0; i < signal.size(); ++i)
    {
        stream.writeFloat(signal.left[(size_t)i]); // little-endian
        stream.writeFloat(signal.right[(size_t)i]);
    }
    return stream.getMemoryBlock();
}

bool regenerating()
{
    const auto* flag = std::getenv("VELQ_REGENERATE_RENDER_REFERENCES");
    return flag != nullptr && std::strcmp(flag, "1") == 0;
}

constexpr double tolerance = 1.0e-5;

/** Sample-by-sample comparison within the tolerance; on a mismatch, says where and by how
    much. */
void expectMatching(const Setting& setting, const StereoSignal& rendered,
                    const juce::MemoryBlock& reference)
{
    ASSERT_EQ(reference.getSize(), (size_t)numFrames * 2 * sizeof(float))
        << setting.name << ": reference missing or of the wrong size";
    juce::MemoryInputStream stream(reference, false);
    int differing = 0;
    int firstFrame = -1;
    double largest = 0.0;
    for (int i = 0; i < numFrames; ++i)
        for (const auto* channel : {&rendered.left, &rendered.right})
        {
            const auto expected = (double)stream.readFloat();
            const auto actual = (double)(*channel)[(size_t)i];
            const auto difference = std::abs(actual - expected);
            largest = std::max(largest, difference);
            if (difference <= tolerance)
                continue;
            ++differing;
            if (firstFrame < 0)
                firstFrame = i;
        }
    EXPECT_EQ(differing, 0) << setting.name << ": first differing frame " << firstFrame
                            << ", largest difference " << largest;
}
} // namespace

TEST(RenderRegression, EverySettingRendersWithinToleranceOfItsReference)
{
    const auto table = settings();
    ASSERT_EQ(table.size(), 27u);
    for (const auto& setting : table)
    {
        SCOPED_TRACE(setting.name);
        const auto rendered = render(setting);
        const auto file = referenceFile(setting);
        if (regenerating())
        {
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            const auto data = encode(rendered);
            ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
            continue;
        }
        juce::MemoryBlock reference;
        file.loadFileAsData(reference);
        expectMatching(setting, rendered, reference);
    }
    if (regenerating())
        GTEST_SKIP() << "references rewritten; nothing compared";
}

TEST(RenderRegression, RendersAreRepeatableAndSettingsDiffer)
{
    // The comparison above means something only if a render depends on nothing but its
    // setting, and if the settings really lead to different output.
    const auto table = settings();
    auto named = [&table](const std::string& name)
    { return *std::find_if(table.begin(), table.end(), [&](auto& s) { return s.name == name; }); };
    const auto cream = named("cream-2x-realtime");
    const auto grit = named("grit-2x-realtime");
    const auto first = encode(render(cream));
    EXPECT_EQ(first, encode(render(cream)));
    EXPECT_NE(first, encode(render(grit)));
    EXPECT_NE(first, encode(musicLikeSignal(cream.rate)));
}
} // namespace velq::test::render_regression
