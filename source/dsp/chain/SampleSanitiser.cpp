/*
 * Makes every sample finite and bounded, in place.
 */
#include "dsp/chain/SampleSanitiser.h"

#include <algorithm>
#include <cmath>

namespace velq
{

void sanitiseSamples(float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        // NaN would pass through std::clamp alone; infinities become 0, not the limit.
        samples[i] = std::isfinite(x) ? std::clamp(x, -maxInputMagnitude, maxInputMagnitude) : 0.0f;
    }
}

} // namespace velq
