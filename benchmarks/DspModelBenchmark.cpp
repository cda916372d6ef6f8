// Per-sample cost of the signal-processing models on their own, at the rates they run at.
// The whole-processor figures per stereo frame come from `velq-cli bench`.
#include "dsp/eq/BaxandallEq.h"
#include "dsp/meter/VuNeedleModel.h"
#include "dsp/saturation/SaturationSide.h"
#include "dsp/saturation/VintageShelf.h"
#include "dsp/saturation/cream/CreamModel.h"
#include "dsp/saturation/grit/GritLabModel.h"
#include "dsp/saturation/grit/LegacyGrit.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr int blockLength = 1024;

// A slow sine with a tenth as much of a faster one, so the peak stays within 1.1 times
// `amplitude`, or 0.55 for 0.5. The slow one takes about 203 samples per cycle, which makes five
// cycles in a block.
std::vector<double> testSignal(double amplitude)
{
    std::vector<double> signal(blockLength);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] =
            amplitude * std::sin(0.031 * (double)i) + 0.1 * amplitude * std::sin(0.7 * (double)i);
    return signal;
}

// Call it after the timing loop, when the iteration count is final. kIsRate divides the samples by
// the elapsed seconds and kInvert flips that: 1000 iterations in 10.24 ms are 1,024,000 samples,
// so 1e-8 s or 10 ns each.
void countSamples(benchmark::State& state)
{
    state.counters["ns_per_sample"] =
        benchmark::Counter((double)state.iterations() * blockLength,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times `step` one sample at a time on a model that keeps its state between iterations. The
// outputs are summed and the sum passed to DoNotOptimize, because the compiler could otherwise
// drop calls whose results go unused.
template <typename Model, typename Step>
void runPerSample(benchmark::State& state, Model& model, Step step)
{
    juce::ScopedNoDenormals noDenormals;
    const auto input = testSignal(0.5);
    double sink = 0.0;
    for (auto _ : state)
        for (double x : input)
            sink += step(model, x);
    benchmark::DoNotOptimize(sink);
    countSamples(state);
}

void creamModel(benchmark::State& state)
{
    velq::CreamModel model;
    model.prepare(96000.0);
    model.setKnob(6.0);
    runPerSample(state, model, [](auto& m, double x) { return m.process(x); });
}

void gritLabModel(benchmark::State& state)
{
    velq::GritLabModel model;
    model.prepare(384000.0);
    // Converts 17.84 dB to a linear gain: 10^0.892 is about 7.8.
    model.setControl(std::pow(10.0, 17.84 / 20.0), 1.0);
    runPerSample(state, model, [](auto& m, double x) { return m.process(x); });
}

void legacyGrit(benchmark::State& state)
{
    velq::LegacyGrit<double> model;
    model.configure(384000.0);
    // The shelf is designed for the same rate as the model; change both together.
    model.setVintageShelf(velq::vintageShelf(384000.0, true));
    runPerSample(state, model, [](auto& m, double x) { return m.process(x, 1.0, 2.29); });
}

void baxandallEq(benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    velq::BaxandallEq eq;
    eq.prepare(48000.0, 0.02);
    eq.setTargets(4.0f, -3.0f, 116.0, 3400.0, 48000.0);
    // The signal is narrowed to float once, outside the timed loop.
    const auto source = testSignal(0.5);
    std::vector<float> block(source.begin(), source.end());
    for (auto _ : state)
    {
        eq.process(block.data(), blockLength);
        benchmark::DoNotOptimize(block.data());
    }
    countSamples(state);
}

/** Both sides of the stage as the processor runs them (per stereo sample), and one side
    through the double-precision reference form (per sample). */
void saturationStage(benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto character =
        state.range(0) == 0 ? velq::SaturationCharacter::cream : velq::SaturationCharacter::grit;
    // The factor changes the rates the sides are set up for, not the block length, so the counter
    // gives the cost per oversampled sample.
    const auto factor = (int)state.range(2);
    const bool reference = state.range(3) != 0;
    std::array<velq::SaturationSide, 2> sides;
    for (auto& side : sides)
    {
        side.prepare(48000.0, 0.02, true);
        // The same 0.02 s expressed in oversampled samples: 1920 at factor 2 and 7680 at factor 8.
        side.retime((int)std::floor(48000.0 * factor * 0.02));
        side.designFilters(48000.0 * factor, false);
        side.setCharacter(character);
        side.setTargets({(float)state.range(1), 100.0f, 0.0f, true});
    }
    const auto source = testSignal(0.5);
    const std::vector<float> input(source.begin(), source.end());
    std::vector<float> left(input.size()), right(input.size());
    for (auto _ : state)
    {
        // Processing overwrites the buffers, so each iteration starts from a fresh copy. Both are
        // copied even when only the left is processed, which keeps the copying cost equal in the
        // two forms. The sizes match, so assigning does not allocate.
        left = input;
        right = input;
        if (reference)
            sides[0].process(left.data(), blockLength);
        else
            velq::SaturationSide::processPair(sides[0], sides[1], left.data(), right.data(),
                                              blockLength);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    countSamples(state);
}

// Feeds the same unchanged block each time, at the rate given to reset.
void needleFeed(benchmark::State& state)
{
    velq::VuNeedleModel needle;
    needle.reset(384000.0, 4096);
    const auto source = testSignal(0.5);
    const std::vector<float> block(source.begin(), source.end());
    for (auto _ : state)
        needle.feed(block.data(), blockLength, 384000.0, false);
    countSamples(state);
}
} // namespace

BENCHMARK(creamModel);
BENCHMARK(gritLabModel);
BENCHMARK(legacyGrit);
BENCHMARK(baxandallEq);
// Arguments: character (0 Cream, 1 Grit), drive dB, oversampling factor.
BENCHMARK(saturationStage)
    ->ArgNames({"grit", "dB", "x", "reference"})
    ->Args({0, 6, 2, 1})
    ->Args({0, 6, 2, 0})
    ->Args({1, 12, 2, 1})
    ->Args({1, 12, 2, 0})
    ->Args({1, 18, 8, 1})
    ->Args({1, 18, 8, 0})
    ->Args({1, 0, 8, 0});
BENCHMARK(needleFeed);
