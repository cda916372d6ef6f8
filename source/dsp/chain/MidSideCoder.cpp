/*
 * Replaces two channels by their scaled sum and difference.
 */
#include "dsp/chain/MidSideCoder.h"

namespace velq
{

namespace midsidecoder
{
namespace
{
constexpr float scale = 0.70710677f; // 1 / sqrt(2) in single precision
} // namespace
} // namespace midsidecoder

void MidSideCoder::transform(float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are copied because left is overwritten before the difference is taken; 1 and
        // 1 give about 1.414 and 0.
        const auto l = left[i];
        const auto r = right[i];
        left[i] = (l + r) * midsidecoder::scale;
        right[i] = (l - r) * midsidecoder::scale;
    }
}

} // namespace velq
