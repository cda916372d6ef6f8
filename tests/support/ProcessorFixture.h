#pragma once

#include "processor/VelqAudioProcessor.h"

#include <vector>

namespace velq::test
{
/** Sets a parameter from a value in its own units (dB, %, index, 0/1). */
void setParameter(juce::AudioProcessor& processor, const juce::String& id, float value);
float getParameter(juce::AudioProcessor& processor, const juce::String& id);

/** Two channels of audio as plain vectors, easy to index and compare. */
struct StereoSignal
{
    std::vector<float> left, right;
    int size() const { return (int)left.size(); }
};

StereoSignal makeSine(int numSamples, double frequency, double sampleRate, float amplitude);
StereoSignal makeNoise(int numSamples, float amplitude, int seed = 1);
StereoSignal makeConstant(int numSamples, float value);

/** Runs the signal through processBlock in blocks of blockSize and returns the output; with
    the host's bypass on, through processBlockBypassed (as LV2 hosts bypass). */
StereoSignal process(juce::AudioProcessor& processor, const StereoSignal& input, int blockSize,
                     bool bypassedByHost = false);

/** A processor as JUCE's LV2 wrapper creates it (no bypass parameter for the host there). */
std::unique_ptr<VelqAudioProcessor> makeAsLv2();

/** A fresh processor with osRealtime at the given choice, prepared at 48 kHz. */
std::unique_ptr<VelqAudioProcessor> makePrepared(int oversamplingChoice = 0,
                                                 double sampleRate = 48000.0, int blockSize = 512);
} // namespace velq::test
