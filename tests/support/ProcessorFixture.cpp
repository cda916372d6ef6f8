/*
 * Builds processors for tests, sets their parameters in real units, generates stereo signals and
 * renders them block by block. A processor from makePrepared can go straight to process, while one
 * from makeAsLv2 still needs its play configuration and prepareToPlay. Rendering works on a copy,
 * so one input can be reused for several runs.
 */
#include "ProcessorFixture.h"

#include <cmath>

namespace velq::test
{
void setParameter(juce::AudioProcessor& processor, const juce::String& id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (ranged->getParameterID() == id)
            {
                // The parameter stores 0 to 1, so the value is converted from its own range first;
                // listeners are told as for a host change.
                ranged->setValueNotifyingHost(ranged->convertTo0to1(value));
                return;
            }
    // An unknown ID stops a debug build here; otherwise nothing is changed.
    jassertfalse;
}

float getParameter(juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (ranged->getParameterID() == id)
                return ranged->convertFrom0to1(ranged->getValue());
    // NaN equals nothing, not even itself, so a mistyped ID cannot pass an equality check.
    return std::nanf("");
}

StereoSignal makeSine(int numSamples, double frequency, double sampleRate, float amplitude)
{
    StereoSignal s;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate;
        s.left.push_back(amplitude * (float)std::sin(phase));
        // The right channel runs a quarter period ahead: 12000 Hz at 48000 gives left 0, 1, 0, -1
        // and right 1, 0, -1, 0, times the amplitude.
        s.right.push_back(amplitude * (float)std::cos(phase));
    }
    return s;
}

StereoSignal makeNoise(int numSamples, float amplitude, int seed)
{
    juce::Random random(seed);
    StereoSignal s;
    for (int i = 0; i < numSamples; ++i)
    {
        // Maps 0..1 to -amplitude..amplitude. Both channels draw in turn from one seeded
        // generator, so they differ from each other yet repeat for the same seed.
        s.left.push_back(amplitude * (2.0f * random.nextFloat() - 1.0f));
        s.right.push_back(amplitude * (2.0f * random.nextFloat() - 1.0f));
    }
    return s;
}

StereoSignal makeConstant(int numSamples, float value)
{
    return {std::vector<float>((size_t)numSamples, value),
            std::vector<float>((size_t)numSamples, value)};
}

StereoSignal process(juce::AudioProcessor& processor, const StereoSignal& input, int blockSize,
                     bool bypassedByHost)
{
    StereoSignal output{input.left, input.right};
    juce::MidiBuffer midi;
    for (int start = 0; start < input.size(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488. The
        // block size must be positive, or the loop would not advance.
        const auto n = std::min(blockSize, input.size() - start);
        float* channels[] = {output.left.data() + start, output.right.data() + start};
        // The buffer refers to the output's own memory, so processing in place needs no copy back.
        juce::AudioBuffer<float> block(channels, 2, n);
        if (bypassedByHost)
            processor.processBlockBypassed(block, midi);
        else
            processor.processBlock(block, midi);
    }
    return output;
}

std::unique_ptr<VelqAudioProcessor> makeAsLv2()
{
    // JUCE reads this type while constructing the processor, so it is set just before and reset
    // afterwards to keep later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<VelqAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

std::unique_ptr<VelqAudioProcessor> makePrepared(int oversamplingChoice, double sampleRate,
                                                 int blockSize)
{
    auto processor = std::make_unique<VelqAudioProcessor>();
    // Set before prepareToPlay, so the choice is already in place when the processor prepares.
    setParameter(*processor, "osRealtime", (float)oversamplingChoice);
    processor->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}
} // namespace velq::test
