#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velq::test;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** How a non-finite value reaches the processor: through the parameter, as a host's
    setValue does (NaN passes JUCE's range clamp), or straight into the value the audio
    thread reads, as a wrapper that forwards unchecked control values could. */
struct Disturbance
{
    const char* description;
    float value;
    bool throughParameter;
};

constexpr Disturbance disturbances[] = {
    {"NaN from the host", nan, true},
    {"NaN in the raw value", nan, false},
    {"+inf in the raw value", inf, false},
    {"-inf in the raw value", -inf, false},
};

/** Disturbs one processor. JUCE's choice parameter turns a NaN from the host into item 0
    itself, before the processor sees it: a legal change, which the twin then hears too. */
void disturb(VelqAudioProcessor& processor, VelqAudioProcessor& twin, const juce::String& id,
             const Disturbance& d)
{
    if (!d.throughParameter)
    {
        processor.apvts.getRawParameterValue(id)->store(d.value);
        return;
    }
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(d.value);
    if (std::isfinite(processor.apvts.getRawParameterValue(id)->load()))
        twin.apvts.getParameter(id)->setValueNotifyingHost(parameter->getValue());
}

void restore(VelqAudioProcessor& processor, const juce::String& id, float normalised)
{
    auto* parameter = processor.apvts.getParameter(id);
    processor.apvts.getRawParameterValue(id)->store(parameter->convertFrom0to1(normalised));
    parameter->setValueNotifyingHost(normalised);
}

std::unique_ptr<VelqAudioProcessor> preparedWith(const juce::String& id, float normalised)
{
    auto processor = std::make_unique<VelqAudioProcessor>();
    processor->apvts.getParameter(id)->setValueNotifyingHost(normalised);
    processor->setPlayConfigDetails(2, 2, 48000.0, 256);
    processor->prepareToPlay(48000.0, 256);
    return processor;
}
} // namespace

TEST(NonFiniteParameters, PlayAsTheLastFiniteValueAndLeaveNoTrace)
{
    // A processor whose parameter went non-finite for a while and came back plays exactly
    // what a twin whose parameter did not move plays: nothing was poisoned, no fade ran.
    const auto input = makeNoise(4 * 256, 0.5f, 9);
    constexpr float setting = 0.6f;
    for (const auto& id : velq::parameterIds())
        for (const auto& d : disturbances)
        {
            SCOPED_TRACE(id + ", " + d.description);
            auto steady = preparedWith(id, setting);
            auto disturbed = preparedWith(id, setting);
            StereoSignal heard[2];
            for (int phase = 0; phase < 3; ++phase)
            {
                if (phase == 1)
                    disturb(*disturbed, *steady, id, d);
                if (phase == 2)
                {
                    restore(*disturbed, id, setting);
                    restore(*steady, id, setting);
                }
                heard[0] = process(*steady, input, 256);
                heard[1] = process(*disturbed, input, 256);
                ASSERT_EQ(heard[1].left, heard[0].left) << "phase " << phase;
                ASSERT_EQ(heard[1].right, heard[0].right) << "phase " << phase;
            }
        }
}
