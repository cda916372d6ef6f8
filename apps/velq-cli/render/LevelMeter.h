#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <memory>
#include <vector>

namespace velq::cli
{
/** The level figures of a whole signal. Loudness figures are minus infinity where the
    signal is silent or shorter than one 400 ms measuring block. */
struct LevelFigures
{
    double integratedLufs = 0.0;  // EBU R128 integrated loudness
    double loudnessRangeLu = 0.0; // EBU Tech 3342 loudness range
    double truePeakDbtp = 0.0;    // ITU-R BS.1770 true peak
    double samplePeakDbfs = 0.0;
    double rmsDbfs = 0.0;
};

/** Measures a signal block by block: loudness and true peak through libebur128, sample peak
    and RMS directly. Its memory grows only by the loudness gating's one number per 100 ms. */
class LevelMeter
{
public:
    LevelMeter(int numChannels, double sampleRate);
    ~LevelMeter();

    /** Adds frames from the buffer's first numChannels channels. */
    void add(const juce::AudioBuffer<float>& buffer, int start, int numFrames);

    LevelFigures getFigures() const;

private:
    struct StateDeleter
    {
        void operator()(ebur128_state* state) const;
    };
    std::unique_ptr<ebur128_state, StateDeleter> state;
    int numChannels;
    std::vector<float> interleaved;
    double peak = 0.0, sumOfSquares = 0.0;
    juce::int64 numSamples = 0;
};
} // namespace velq::cli
