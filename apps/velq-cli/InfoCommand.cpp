/*
 * Prints the plug-in's parameter table, then the latency of each oversampling choice at one sample
 * rate. runInfo checks the rate before anything is printed, so a bad --rate ends in an error with
 * no partial listing. The table reads one processor, while each latency comes from a processor of
 * its own.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "ParameterValueText.h"

#include "processor/ParameterLayout.h"
#include "processor/VelqAudioProcessor.h"

#include <iostream>

namespace velq::cli
{
namespace
{
// Whatever is neither a choice nor a bool is reported as "float", so an integer parameter would be
// too.
juce::String kindOf(const juce::RangedAudioParameter& p)
{
    if (dynamic_cast<const juce::AudioParameterChoice*>(&p) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterBool*>(&p) != nullptr)
        return "bool";
    return "float";
}

/** What --set takes: the words of a choice or switch (its index or 0/1 work as well), or
    the range of a number. */
juce::String rangeOf(const juce::RangedAudioParameter& p)
{
    // An empty word list marks a continuous parameter, which falls through to its numeric range; a
    // switch yields "off|on".
    if (const auto words = valueWordsOf(p); !words.isEmpty())
        return words.joinIntoString("|");
    const auto& range = p.getNormalisableRange();
    return juce::String(range.start) + ".." + juce::String(range.end);
}

// Header and rows repeat the same column widths and must change together. paddedRight never
// shortens, so a longer text pushes the rest of its row to the right.
void printParameterTable(VelqAudioProcessor& processor)
{
    std::cout << juce::String("id").paddedRight(' ', 13)
              << juce::String("name").paddedRight(' ', 16)
              << juce::String("kind").paddedRight(' ', 8)
              << juce::String("range").paddedRight(' ', 42) << "default\n";
    // Parameters that are not RangedAudioParameter have no ID or range to print and are skipped.
    for (auto* parameter : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            std::cout << p->getParameterID().paddedRight(' ', 13)
                      << p->getName(64).paddedRight(' ', 16) << kindOf(*p).paddedRight(' ', 8)
                      << rangeOf(*p).paddedRight(' ', 42)
                      << valueAsWord(*p, p->convertFrom0to1(p->getDefaultValue())) << "\n";
}

void printLatencies(double rate)
{
    std::cout << "\nlatency at " << rate << " Hz (samples):\n";
    const auto& choices = velq::choices::oversampling();
    for (int index = 0; index < choices.size(); ++index)
    {
        // A new processor per choice keeps the previous choice's prepared state out of the
        // reading.
        VelqAudioProcessor processor;
        auto* oversampling = findParameter(processor, "osRealtime");
        // The index is the choice's value in its own units, while the host call takes 0 to 1: with
        // four choices, index 1 becomes 1/3. This comes before prepareToPlay so that the latency
        // read afterwards belongs to this choice.
        oversampling->setValueNotifyingHost(oversampling->convertTo0to1((float)index));
        processor.prepareToPlay(rate, 512);
        std::cout << "  " << choices[index].paddedRight(' ', 4) << processor.getLatencySamples()
                  << "\n";
    }
}

void runInfo(const juce::ArgumentList& args)
{
    const auto rateValues = valuesOfOption(args, "--rate");
    double rate = 48000.0;
    if (!rateValues.isEmpty())
    {
        // When --rate is repeated, the last one counts. Both limits are accepted themselves, and
        // fail throws, so the dereference below is reached only with a number in range.
        const auto parsed = parseNumber(rateValues[rateValues.size() - 1]);
        if (!parsed || *parsed < minimumSampleRate || *parsed > maximumSampleRate)
            juce::ConsoleApplication::fail("--rate expects a sample rate from " +
                                           juce::String((int)minimumSampleRate) + " to " +
                                           juce::String((int)maximumSampleRate) + " Hz");
        rate = *parsed;
    }
    VelqAudioProcessor processor;
    printParameterTable(processor);
    printLatencies(rate);
}
} // namespace

void addInfoCommand(juce::ConsoleApplication& app)
{
    app.addCommand({"info", "info [--rate R]",
                    "Lists the parameters and the latency of each oversampling choice",
                    "Prints id, name, kind, range and default of every parameter, then the "
                    "latency in samples of each oversampling choice at the given rate "
                    "(default 48000 Hz). The range of a choice lists its labels and that of "
                    "a switch off|on: the words --set, --at and preset save take, in any "
                    "case, besides the index (0 for the first label) or 0|1.",
                    runInfo});
}
} // namespace velq::cli
