/*
 * Drives the processor offline in blocks and builds the "id=value" assignments that set it up. The
 * constructor applies the assignments and prepares the processor; process then feeds it a signal,
 * and steadySineOutput uses process to capture the end of a long sine. The choice names are
 * lower-cased lists from the parameter layout, and a name's position in its list is the parameter
 * value.
 */
#include "measure/ProcessorRig.h"

#include "measure/TestSignals.h"

#include "CliSupport.h"
#include "diagnostics/RealtimeContext.h"

namespace velq::cli::measure
{
namespace
{
// Long enough for the 20 ms smoothers, the 4 ms fades and the 5 Hz DC blockers to settle
// far below what the analysis can see.
constexpr double sineSettleSeconds = 0.5;

juce::StringArray lowerCased(const juce::StringArray& items)
{
    juce::StringArray lowerCase;
    for (const auto& item : items)
        lowerCase.add(item.toLowerCase());
    return lowerCase;
}
} // namespace

ProcessorRig::ProcessorRig(double rate, const juce::StringArray& assignments) : sampleRate(rate)
{
    // Mode, channel layout and parameters are all set before prepareToPlay, so that preparation
    // starts from the final setup.
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    for (const auto& assignment : assignments)
        applyAssignment(processor, assignment);
    processor.prepareToPlay(sampleRate, blockSize);
}

// The processor is not reset here, so a second call carries on from the state the first one left.
std::vector<double> ProcessorRig::process(const std::vector<float>& signal)
{
    std::vector<double> output;
    output.reserve(signal.size());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (std::size_t position = 0; position < signal.size(); position += blockSize)
    {
        // The last block may be short: 14400 samples make 28 blocks of 512 and one of 64.
        const auto n = (int)std::min<std::size_t>(blockSize, signal.size() - position);
        // The final true avoids reallocating, so the short block reuses the memory of the full
        // ones.
        buffer.setSize(2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, signal.data() + position, n);
        {
            // The inner scope ends the context right after processBlock, so growing the output
            // lies outside it.
            const ScopedRealtimeContext audioCallback;
            processor.processBlock(buffer, midi);
        }
        for (int i = 0; i < n; ++i)
            output.push_back(buffer.getSample(0, i));
    }
    return output;
}

std::vector<double> ProcessorRig::steadySineOutput(double toneHz, double peakDbfs,
                                                   int captureLength)
{
    const auto settle = (int)(sineSettleSeconds * sampleRate);
    // The sine runs on without a break from settling into capture, so no onset falls inside the
    // captured block. At 48000 Hz a capture of 32768 samples takes 24000 + 32768 samples in all.
    const auto output = process(sineWave(toneHz, peakDbfs, sampleRate, settle + captureLength));
    return {output.end() - captureLength, output.end()};
}

const juce::StringArray& oversamplingChoiceNames()
{
    static const auto names = lowerCased(velq::choices::oversampling());
    return names;
}

juce::StringArray saturationSetup(int character, double driveDb, const juce::String& oversampling)
{
    using namespace velq::ids;
    // Both sides get the character but only side 0 gets the drive; its channel is the one process
    // returns.
    return {side(0, satType) + "=" + juce::String(character),
            side(1, satType) + "=" + juce::String(character),
            side(0, drive) + "=" + juce::String(driveDb),
            renderOversamplingAssignment(oversampling)};
}

const juce::StringArray& characterNames()
{
    static const auto names = lowerCased(velq::choices::saturationTypes());
    return names;
}

juce::String renderOversamplingAssignment(const juce::String& choice)
{
    const auto index = oversamplingChoiceNames().indexOf(choice.toLowerCase());
    // An unknown name ends here, because fail throws. Upper case is accepted, as the choice is
    // lower-cased for the search.
    if (index < 0)
        juce::ConsoleApplication::fail("--os expects " +
                                       oversamplingChoiceNames().joinIntoString(", ") + ", got '" +
                                       choice + "'");
    return juce::String(velq::ids::osRender) + "=" + juce::String(index);
}
} // namespace velq::cli::measure
