#include "render/LevelMeter.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace velq::cli
{
namespace
{
/** libebur128 writes its gating constants (globals of the library) in every ebur128_init and
    reads them when it computes the figures: meters of jobs on other threads take turns. */
std::mutex& sharedConstantsLock()
{
    static std::mutex lock;
    return lock;
}

double gainToDecibels(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}
} // namespace

void LevelMeter::StateDeleter::operator()(ebur128_state* toDestroy) const
{
    ebur128_destroy(&toDestroy);
}

LevelMeter::LevelMeter(int channels, double sampleRate) : numChannels(channels)
{
    // The exact form of the gating: it keeps one number per 100 ms block (about 1.3 MB an
    // hour), where libebur128's constant-memory histogram would move a steady tone's figure
    // by up to 0.05 LU (a -23.0 LUFS test tone read -22.9).
    const std::lock_guard<std::mutex> lock(sharedConstantsLock());
    state.reset(ebur128_init((unsigned)numChannels, (unsigned long)sampleRate,
                             EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
    if (state == nullptr)
        throw std::bad_alloc();
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::add(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    interleaved.resize((size_t)numFrames * (size_t)numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* samples = buffer.getReadPointer(ch, start);
        for (int i = 0; i < numFrames; ++i)
        {
            const double x = samples[i];
            peak = std::max(peak, std::abs(x));
            sumOfSquares += x * x;
            interleaved[(size_t)i * (size_t)numChannels + (size_t)ch] = samples[i];
        }
    }
    numSamples += (juce::int64)numFrames * numChannels;
    ebur128_add_frames_float(state.get(), interleaved.data(), (size_t)numFrames);
}

LevelFigures LevelMeter::getFigures() const
{
    const auto minusInfinity = -std::numeric_limits<double>::infinity();
    const std::lock_guard<std::mutex> lock(sharedConstantsLock());
    LevelFigures figures;
    if (ebur128_loudness_global(state.get(), &figures.integratedLufs) != EBUR128_SUCCESS)
        figures.integratedLufs = minusInfinity;
    if (ebur128_loudness_range(state.get(), &figures.loudnessRangeLu) != EBUR128_SUCCESS)
        figures.loudnessRangeLu = 0.0;
    double truePeak = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak(state.get(), (unsigned)ch, &channelPeak) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, channelPeak);
    }
    figures.truePeakDbtp = gainToDecibels(truePeak);
    figures.samplePeakDbfs = gainToDecibels(peak);
    figures.rmsDbfs =
        gainToDecibels(numSamples > 0 ? std::sqrt(sumOfSquares / (double)numSamples) : 0.0);
    return figures;
}
} // namespace velq::cli
