#include "dsp/chain/SilenceDetector.h"

#include <cstring>

namespace velq
{

namespace silencedetector
{
namespace
{
constexpr std::uint32_t magnitudeBits = 0x7fffffffu;

/** The bits of every sample's magnitude, or-ed together: 0 only for a run of zeros. */
std::uint32_t magnitudeBitsOf(const float* samples, int numSamples) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof(bits));
        any |= bits & magnitudeBits;
    }
    return any;
}
} // namespace
} // namespace silencedetector

bool SilenceDetector::process(const float* left, const float* right, int numSamples) noexcept
{
    using silencedetector::magnitudeBitsOf;
    const bool silent =
        (magnitudeBitsOf(left, numSamples) | magnitudeBitsOf(right, numSamples)) == 0;
    silentRun = silent ? silentRun + numSamples : 0;
    return silent;
}

void makeZerosPositive(float* samples, int numSamples) noexcept
{
    // Adding +0 changes only -0 (to +0); the compiler must keep it, signed zeros being on.
    for (int i = 0; i < numSamples; ++i)
        samples[i] += 0.0f;
}

} // namespace velq
