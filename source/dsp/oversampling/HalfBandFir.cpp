/*
 * Doubles and halves the sample rate of two channels with half-band filters. Taps turns a filter's
 * coefficients into offsets into a line of past samples, and prepare() sizes the lines and the
 * buffer from them, so it has to run before any processing. processUp() leaves the doubled signal
 * in buffer, where the caller may change it, and processDown() reads it from there. Both work in
 * stretches: new samples go in behind the history, convolve() sums the even taps, the centre tap
 * is applied by itself, and keepLast() moves the line on.
 */
#include "dsp/oversampling/HalfBandFir.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELQ_HALFBAND_SSE2 1
#endif

namespace velq
{

namespace halfbandfir
{
namespace
{
juce::dsp::FIR::Coefficients<float> design(float transition, float stopbandDb)
{
    return *juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod(transition,
                                                                                     stopbandDb);
}

// Scalar form of one output, for the samples the register loop leaves over. Its order of additions
// must match that loop, or the result would depend on how a block divides into sixteens.
float sumAt(const std::vector<int>& newer, const std::vector<int>& older,
            const std::vector<float>& weights, const float* at) noexcept
{
    float sum = 0.0f;
    for (std::size_t j = 0; j < weights.size(); ++j)
        sum += (at[-older[j]] + at[-newer[j]]) * weights[j];
    return sum;
}
} // namespace
} // namespace halfbandfir

HalfBandFir::Taps::Taps(const juce::dsp::FIR::Coefficients<float>& coefficients)
{
    // A half-band filter of N = 4q + 3 taps: every other tap is zero except the centre one.
    // The history holds the even taps' inputs, newest last; tap k and tap N - 1 - k share a
    // weight.
    const auto* fir = coefficients.getRawCoefficients();
    order = (int)coefficients.getFilterOrder();
    const int taps = order + 1;
    const int half = taps / 2;
    jassert(taps % 4 == 3);
    // With 11 taps k takes 0, 2 and 4: the newer offsets are 0, 1, 2, the older ones 5, 4, 3, the
    // centre is fir[5] and the history is 5 samples long.
    for (int k = 0; k < half; k += 2)
    {
        newerOffset.push_back(k / 2);
        olderOffset.push_back((taps - 1 - k) / 2);
        weights.push_back(fir[k]);
    }
    centre = fir[half];
    historyLength = (taps - 1) / 2;
}

void HalfBandFir::History::keepLast(int processed) noexcept
{
    // Source and target overlap when processed is smaller than length, which memcpy would not
    // allow.
    std::memmove(samples.data(), samples.data() + processed, (size_t)length * sizeof(float));
}

bool HalfBandFir::History::isClear() const noexcept
{
    // Leaves out the room behind the history, where old input may remain, because that is
    // overwritten before it is read.
    return std::all_of(samples.begin(), samples.begin() + length,
                       [](float x) { return x == 0.0f; });
}

HalfBandFir::HalfBandFir(float transitionUp, float stopbandDbUp, float transitionDown,
                         float stopbandDbDown)
    : up(halfbandfir::design(transitionUp, stopbandDbUp)),
      down(halfbandfir::design(transitionDown, stopbandDbDown))
{
    // On the way up the odd outputs see input through the centre tap alone. With 11 taps upHalf is
    // 5, so output 2i + 1 takes input i - 2.
    const int upHalf = (up.order + 1) / 2;
    upOddOffset = (upHalf - 1) / 2;
    const int downHalf = (down.order + 1) / 2;
    // On the way down output i is aligned with sample 2i. The centre of 11 taps falls on 2i - 5 =
    // 2(i - 3) + 1, the odd sample three pairs back.
    downOddDelay = downHalf / 2 + 1;
}

void HalfBandFir::prepare(int maximumInputSamples)
{
    maximumInput = std::max(1, maximumInputSamples);
    const auto size = [](History& history, int length, int block)
    {
        history.length = length;
        history.samples.assign((size_t)(length + block), 0.0f);
    };
    for (int ch = 0; ch < 2; ++ch)
    {
        size(upHistory[(size_t)ch], up.historyLength, stretch);
        size(downEven[(size_t)ch], down.historyLength, stretch);
        // The odd samples meet just the centre tap, so this line reaches back no further than its
        // delay.
        size(downOdd[(size_t)ch], downOddDelay, stretch);
    }
    buffer.setSize(2, 2 * maximumInput, false, false, true);
    reset();
}

void HalfBandFir::reset() noexcept
{
    for (auto* histories : {&upHistory, &downEven, &downOdd})
        for (auto& history : *histories)
            std::fill(history.samples.begin(), history.samples.end(), 0.0f);
    buffer.clear();
}

float HalfBandFir::getLatencyInSamples() const noexcept
{
    // A linear-phase filter delays by half its order: two 11-tap filters give (10 + 10) / 2 = 10.
    return static_cast<float>(up.order + down.order) * 0.5f;
}

bool HalfBandFir::isClear() const noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        if (!upHistory[(size_t)ch].isClear() || !downEven[(size_t)ch].isClear() ||
            !downOdd[(size_t)ch].isClear())
            return false;
    return true;
}

void HalfBandFir::convolve(const Taps& taps, const float* now, float* out, int numSamples) noexcept
{
    int i = 0;
#if VELQ_HALFBAND_SSE2
    // Four outputs per register and four registers at once, so that the additions of one
    // output's terms, which must stay in order, do not wait on each other.
    const auto terms = taps.weights.size();
    // The newer offsets start at 0, so no load goes past now[numSamples - 1]. A stretch of 100
    // samples takes six rounds here and leaves four to the scalar loop.
    for (; i + 16 <= numSamples; i += 16)
    {
        __m128 sums[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (std::size_t j = 0; j < terms; ++j)
        {
            const __m128 weight = _mm_set1_ps(taps.weights[j]);
            const float* older = now + i - taps.olderOffset[j];
            const float* newer = now + i - taps.newerOffset[j];
            for (int r = 0; r < 4; ++r)
            {
                const __m128 pair =
                    _mm_add_ps(_mm_loadu_ps(older + 4 * r), _mm_loadu_ps(newer + 4 * r));
                sums[r] = _mm_add_ps(sums[r], _mm_mul_ps(pair, weight));
            }
        }
        for (int r = 0; r < 4; ++r)
            _mm_storeu_ps(out + i + 4 * r, sums[r]);
    }
#endif
    for (; i < numSamples; ++i)
        out[i] = halfbandfir::sumAt(taps.newerOffset, taps.olderOffset, taps.weights, now + i);
}

void HalfBandFir::processUp(const float* const* input, int numSamples) noexcept
{
    jassert(numSamples <= maximumInput);
    float evenOutputs[stretch];
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& history = upHistory[(size_t)ch];
        float* out = buffer.getWritePointer(ch);
        for (int start = 0; start < numSamples; start += stretch)
        {
            const int n = std::min(stretch, numSamples - start);
            float* now = history.now();
            // Putting zeros between the input samples halves the passband level; the factor of 2
            // restores it.
            for (int i = 0; i < n; ++i)
                now[i] = 2.0f * input[ch][start + i];

            convolve(up, now, evenOutputs, n);
            for (int i = 0; i < n; ++i)
            {
                out[2 * (start + i)] = evenOutputs[i];
                out[2 * (start + i) + 1] = now[i - upOddOffset] * up.centre;
            }
            // Has to follow the odd outputs, which still read the line at its old place.
            history.keepLast(n);
        }
    }
}

void HalfBandFir::processDown(float* const* output, int numSamples) noexcept
{
    jassert(numSamples <= maximumInput);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* in = buffer.getReadPointer(ch);
        auto& evenHistory = downEven[(size_t)ch];
        auto& oddHistory = downOdd[(size_t)ch];
        for (int start = 0; start < numSamples; start += stretch)
        {
            const int n = std::min(stretch, numSamples - start);
            float* even = evenHistory.now();
            float* odd = oddHistory.now();
            for (int i = 0; i < n; ++i)
            {
                even[i] = in[2 * (start + i)];
                odd[i] = in[2 * (start + i) + 1];
            }

            float* out = output[ch] + start;
            // Overwrites out with the even taps' sum, so the centre tap can only be added
            // afterwards.
            convolve(down, even, out, n);
            for (int i = 0; i < n; ++i)
                out[i] += odd[i - downOddDelay] * down.centre;
            evenHistory.keepLast(n);
            oddHistory.keepLast(n);
        }
    }
}

} // namespace velq
