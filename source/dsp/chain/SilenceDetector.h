#pragma once

#include "dsp/Nonblocking.h"

#include <cstdint>

namespace velq
{

/** Watches the input for digital silence, chunk by chunk: whether the chunk just seen is
    silent (every sample of both channels is zero, of either sign) and how long the silence
    has lasted. The processor skips the work of a silent chunk when every block it would run
    is at rest, since that work would turn silence into silence. */
class SilenceDetector
{
public:
    /** Looks at the next chunk; true when it is silent. */
    bool process(const float* left, const float* right, int numSamples) noexcept VELQ_NONBLOCKING;

    /** Samples of unbroken silence up to the end of the last chunk. */
    std::int64_t getSilentRun() const noexcept { return silentRun; }

private:
    std::int64_t silentRun = 0;
};

/** Turns -0 samples into +0 and leaves every other sample alone. A chunk the processor skips
    comes out as +0; the computed chunks pass through this so that the two agree bit for bit
    (filters at rest may put out -0 now and then). */
void makeZerosPositive(float* samples, int numSamples) noexcept VELQ_NONBLOCKING;

} // namespace velq
