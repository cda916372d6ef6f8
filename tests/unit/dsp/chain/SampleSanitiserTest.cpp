/*
 * Runs one buffer of extreme values through the in-place sanitiser and compares every sample
 * exactly: non-finite becomes 0, huge is clamped to 1e8 with its sign, and the rest, even a
 * denormal, passes unchanged. A surviving NaN fails, since NaN equals nothing.
 */
#include "dsp/chain/SampleSanitiser.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace velq::dsptest::sample_sanitiser
{
namespace
{

TEST(SampleSanitiser, ReplacesNonFiniteAndLimitsHugeSamples)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<float> samples = {nan, inf, -inf, 3.0e38f, -3.0e38f, 1.0e6f, -0.5f, tiny, 0.0f};
    const std::vector<float> expected = {0.0f,   0.0f,  0.0f, 1.0e8f, -1.0e8f,
                                         1.0e6f, -0.5f, tiny, 0.0f};
    sanitiseSamples(samples.data(), int(samples.size()));
    EXPECT_EQ(samples, expected);
}

} // namespace
} // namespace velq::dsptest::sample_sanitiser
