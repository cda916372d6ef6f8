// velq-cli's reading of a lossy file's bitrate (its ID3 tags, a Vorbis header's nominal
// bitrate): any bytes give nothing or a finite, positive bitrate, and the average never
// exceeds what the whole file would carry.
#include "FuzzTarget.h"

#include "audiofile/FileBitrate.h"

#include <cmath>

VELQ_FUZZ_TARGET(bitrate)
{
    using velq::fuzz::fail;
    constexpr double sampleRate = 48000.0;
    constexpr juce::int64 oneSecond = 48000;
    juce::MemoryInputStream file(data, size, false);

    if (const auto average = velq::cli::averageBitrateKbps(file, oneSecond, sampleRate))
    {
        if (!std::isfinite(*average) || *average <= 0.0)
            fail("an average bitrate that is not finite and positive");
        if (*average > (double)size * 8.0 / 1000.0)
            fail("an average bitrate above what the whole file carries");
    }
    if (const auto nominal = velq::cli::statedVorbisBitrateKbps(file))
        if (!std::isfinite(*nominal) || *nominal <= 0.0)
            fail("a stated bitrate that is not finite and positive");
    return 0;
}
