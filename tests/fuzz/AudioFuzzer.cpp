// Audio with automation: a script of parameter changes (out-of-range and non-finite
// values included), blocks of 0 to 4096 samples (longer than prepared, too) holding
// hostile samples, re-prepares at 22.05 to 192 kHz and switches to offline rendering.
// The output must stay finite and bounded whatever the script does.
#include "FuzzTarget.h"

#include "diagnostics/RealtimeContext.h"
#include "dsp/chain/SampleSanitiser.h"
#include "processor/VelqAudioProcessor.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
using velq::fuzz::ByteReader;

constexpr int maxBlock = 4096;
constexpr int maxOperations = 48;
constexpr int maxSamplesPerScript = 1 << 15;
constexpr std::array<double, 7> rates{22050.0, 44100.0,  48000.0, 88200.0,
                                      96000.0, 176400.0, 192000.0};

/** Largest output magnitude allowed: input limited to velq::maxInputMagnitude, then every
    gain stage at its maximum (input +12 dB, both shelves +6 dB, output +16 dB, dry mix)
    and the Cream curve's square-law growth far above full scale, with a wide margin. */
constexpr float outputBound = 1.0e20f;

float parameterValue(ByteReader& in)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    switch (in.byte() % 8)
    {
        case 0:
            return (float)in.word() / 65535.0f;
        case 1:
            return in.rawFloat();
        case 2:
            return nan;
        case 3:
            return inf;
        case 4:
            return -inf;
        case 5:
            return (float)(in.byte() % 3) - 1.0f; // -1, 0 or 1: a range end and beyond
        case 6:
            return 1.0f + (float)in.byte();
        default:
            return (float)(in.byte() % 4) / 3.0f; // the choice steps
    }
}

float sample(ByteReader& in, int kind, int index)
{
    switch (kind)
    {
        case 0:
            return 0.0f;
        case 1:
            return 0.5f * (float)std::sin(0.05 * index);
        case 2:
            return in.rawFloat();
        case 3:
            return (index % 2 == 0 ? 1.0f : -1.0f) * velq::maxInputMagnitude * 10.0f;
        case 4:
            return 1.0e-40f;
        case 5:
            return (float)(std::int8_t)in.byte() / 16.0f;
        default:
            return index % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.9f;
    }
}

struct AudioBench
{
    juce::AudioBuffer<float> buffer{2, maxBlock};
    juce::MidiBuffer midi;
};

void prepare(VelqAudioProcessor& processor, ByteReader& in)
{
    const auto rate = rates[in.byte() % rates.size()];
    const int blockSize = in.word() % (maxBlock + 1); // 0 prepares for chunks of 1
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);
}

void setParameter(VelqAudioProcessor& processor, ByteReader& in)
{
    const auto& parameters = processor.getParameters();
    auto* parameter = parameters[in.byte() % parameters.size()];
    parameter->setValueNotifyingHost(parameterValue(in));
}

int processBlock(VelqAudioProcessor& processor, ByteReader& in)
{
    auto& b = velq::fuzz::sharedBench<AudioBench>();
    const int n = in.word() % (maxBlock + 1);
    const int kind = in.byte() % 7;
    b.buffer.setSize(2, n, false, false, true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            b.buffer.setSample(ch, i, sample(in, kind, i + ch));
    {
        // Where the replay is linked with RealtimeSanitizer, the hostile scripts must not
        // find an unsafe call on the audio path either.
        const velq::ScopedRealtimeContext audioCallback;
        processor.processBlock(b.buffer, b.midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
        {
            const auto y = b.buffer.getSample(ch, i);
            if (!std::isfinite(y))
                velq::fuzz::fail("non-finite output sample");
            if (std::abs(y) > outputBound)
                velq::fuzz::fail("output sample beyond the bound");
        }
    return n;
}
} // namespace

VELQ_FUZZ_TARGET(audio)
{
    velq::fuzz::sharedBench<AudioBench>();
    ByteReader in(data, size);
    VelqAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, 48000.0, 512);
    processor.prepareToPlay(48000.0, 512);

    int samples = 0;
    for (int operation = 0; operation < maxOperations && !in.atEnd(); ++operation)
    {
        switch (in.byte() % 6)
        {
            case 0:
            case 1:
                setParameter(processor, in);
                break;
            case 2:
            case 3:
                samples += processBlock(processor, in);
                break;
            case 4:
                prepare(processor, in);
                break;
            default:
                processor.setNonRealtime(!processor.isNonRealtime());
                break;
        }
        if (samples > maxSamplesPerScript)
            break;
    }
    return 0;
}
