/*
 * Times the complete plug-in processor on stereo noise, once for each osRealtime value from 0 to
 * 3. The parameter is set before prepareToPlay, and the noise comes from a fixed seed, so runs see
 * the same input.
 */
#include "processor/VelqAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setParameter(VelqAudioProcessor& processor, const char* id, float value)
{
    // `id` must name an existing parameter. Hosts use normalised values, hence the conversion.
    auto* p = processor.apvts.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

/** Whole processBlock at 48 kHz, block 512; the counter is ns per stereo frame. */
void processBlockAtOversampling(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VelqAudioProcessor processor;
    setParameter(processor, "osRealtime", (float)state.range(0));
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(1);
    for (auto _ : state)
    {
        // Refills the buffer with noise from -0.25 to 0.25, as processBlock overwrites it; the
        // refill is timed too.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter((double)state.iterations() * blockSize,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(processBlockAtOversampling)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// Supplies main for the benchmarks linked into this executable.
BENCHMARK_MAIN();
