/*
 * Turns audio samples into a needle deflection that other threads can read. Samples are rectified
 * and integrated over 1 ms ticks, and at a tick's end endTick() moves position and velocity by one
 * exact step of a damped oscillator. publish() then hands that state, with a time stamp and an
 * offset, to a snapshot from which read() works out the deflection for the present moment through
 * freeResponse(). reset() comes first, and beginHostBlock() has to precede a block's feeding,
 * because it brings the state up to what readers have already shown.
 */
#include "dsp/meter/VuNeedleModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace velq
{

namespace vuneedle
{
namespace
{
constexpr double tickSeconds = 0.001;
// Repeated subtraction can leave a rounding residue instead of 0; a remainder below this counts as
// a finished tick.
constexpr double tickEndTolerance = 1.0e-12;

// A sine's rectified mean times pi / (2 sqrt 2) is its RMS; 0 VU sits at -18 dBFS RMS.
constexpr double rectifiedMeanToRms = 1.1107207345395915;
constexpr double zeroVuGain = 7.943282347242816;

// x'' + 2a x' + w^2 x = w^2 u: natural frequency 13.512 rad/s, damping ratio 0.8127.
constexpr double decayRate = 10.981360858709374;
constexpr double dampedFrequency = 7.872832704200884;
constexpr double naturalFrequencySquared = 182.57178109752928;

// Exact 1 ms step of the model, applied to the deviation from the drive.
constexpr double stepPositionFromPosition = 0.9999093801283596;
constexpr double stepPositionFromVelocity = 0.000989068496783596;
constexpr double stepVelocityFromPosition = -0.18057599708523703;
constexpr double stepVelocityFromVelocity = 0.9781867439740358;

// Both limits must hold before endTick() stops the needle, since an underdamped needle can pass
// through 0 at speed.
constexpr double restPosition = 1.0e-4;
constexpr double restVelocity = 0.01;
// By then exp(-10.98 * 4) is about 1e-19, so freeResponse() returns plain zeros.
constexpr double settledAfterSeconds = 4.0;

constexpr double minDisplayOffset = 0.002;
constexpr double displayOffsetAfterGap = 0.1;
constexpr int readAttempts = 3;
} // namespace
} // namespace vuneedle

// steady_clock reads the clock without a system call (the vDSO), but the standard library
// does not declare it nonblocking.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wfunction-effects"
#endif
double VuNeedleModel::monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

VuNeedleModel::VuNeedleModel(Clock clockToUse) noexcept : clock(clockToUse) {}

void VuNeedleModel::reset(double sampleRate, int maximumBlockSize) noexcept
{
    position = velocity = 0.0;
    rate = sampleRate;
    accumulator = 0.0;
    tickRemainder = vuneedle::tickSeconds;
    // Holds until beginHostBlock() sets another: 512 samples at 48 kHz give 10.7 ms, while 64
    // samples (1.3 ms) are raised to the 2 ms minimum.
    offset = std::max(maximumBlockSize / sampleRate, vuneedle::minDisplayOffset);
    // 0 marks that no block has arrived yet, which makes beginHostBlock() choose the gap offset.
    lastBlockTime = 0.0;
    publish(0.0);
}

// Closed solution for a drive of 0, reaching any later time in one evaluation; with seconds =
// 0.001 it yields the factors of endTick()'s step.
VuNeedleModel::Motion VuNeedleModel::freeResponse(Motion start, double seconds) noexcept
{
    using namespace vuneedle;
    if (seconds >= settledAfterSeconds)
        return {0.0, 0.0};
    const double e = std::exp(-decayRate * seconds);
    const double s = std::sin(dampedFrequency * seconds);
    const double c = std::cos(dampedFrequency * seconds);
    const double p = start.position;
    const double v = start.velocity;
    return {e * (p * c + (decayRate * p + v) / dampedFrequency * s),
            e * (v * c - (naturalFrequencySquared * p + decayRate * v) / dampedFrequency * s)};
}

void VuNeedleModel::beginHostBlock(int numSamples, double hostSampleRate,
                                   bool renderingOffline) noexcept
{
    const double now = clock();
    if (renderingOffline)
    {
        // With an infinite offset sincePublication becomes minus infinity in read(), so readers
        // show the published position without extrapolating.
        offset = std::numeric_limits<double>::infinity();
        lastBlockTime = now;
        return;
    }

    // Takes the offset from the publication, not from the member, because that is the one readers
    // are applying. A positive result means they have moved past the published motion.
    const double sincePublication =
        now - published.latest(publishedStamp) - published.latest(publishedOffset);
    const bool readersAhead = sincePublication > 0.0;
    if (readersAhead)
    {
        // Without this the next publication would make the needle jump back to a place readers
        // have already left.
        const auto caughtUp = freeResponse({position, velocity}, sincePublication);
        position = caughtUp.position;
        velocity = caughtUp.velocity;
    }

    const double blockSeconds = numSamples / hostSampleRate;
    const double blockLag = std::max(2.0 * blockSeconds, vuneedle::minDisplayOffset);
    // After a gap the time since the last block tells nothing about the coming rhythm, hence the
    // fixed 0.1 s. Otherwise 10 ms blocks arriving 15 ms apart give max(20, 30) = 30 ms.
    const double arrivalLag = (lastBlockTime != 0.0 && !readersAhead)
                                  ? 2.0 * (now - lastBlockTime)
                                  : vuneedle::displayOffsetAfterGap;
    offset = std::max(blockLag, arrivalLag);
    lastBlockTime = now;

    if (readersAhead)
        publish(now);
}

void VuNeedleModel::feed(const float* samples, int numSamples, double sampleRate,
                         bool silent) noexcept
{
    integrate(samples, numSamples, sampleRate, silent);
}

void VuNeedleModel::feedZeros(int numSamples, double sampleRate, bool silent) noexcept
{
    integrate(nullptr, numSamples, sampleRate, silent);
}

void VuNeedleModel::integrate(const float* samples, int numSamples, double sampleRate,
                              bool silent) noexcept
{
    // The negated comparison also rejects a NaN rate. Returning here leaves the last publication
    // in force.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || numSamples <= 0)
        return;

    const double feedTime = clock();
    rate = sampleRate;
    const double sampleSeconds = 1.0 / sampleRate;
    // Zeros add nothing to the accumulator (which never holds -0), so leaving them out changes
    // no bit of it.
    const bool zeros = silent || samples == nullptr;
    // At 44.1 kHz a tick holds 44.1 samples: from a fresh tick 44 are summed as a run and
    // addSample() splits the 45th, a tenth of it ending the tick and the rest opening the next. An
    // unfinished tick carries over to the next call.
    for (int i = 0; i < numSamples;)
    {
        // The samples that end inside the current tick only add to its integral: sum them
        // as a run, then let the tick end at the sample that crosses it.
        const int inside = std::min(samplesInsideTick(sampleSeconds), numSamples - i);
        if (!zeros)
            accumulator += sampleSeconds * rectifiedSum(samples + i, inside);
        tickRemainder -= inside * sampleSeconds;
        i += inside;
        if (i < numSamples)
        {
            const double x = zeros ? 0.0 : samples[i];
            addSample(std::isfinite(x) ? std::abs(x) : 0.0, sampleSeconds, silent);
            ++i;
        }
    }
    publish(feedTime);
}

int VuNeedleModel::samplesInsideTick(double sampleSeconds) const noexcept
{
    // A sample that ends exactly with the tick is left to addSample(), which closes the tick: a
    // fresh tick at 48 kHz gives 47 here, not 48. The cap keeps the conversion to int in range.
    const double room = (tickRemainder - vuneedle::tickEndTolerance) / sampleSeconds;
    return room >= 1.0 ? static_cast<int>(std::min(room, 1.0e9)) : 0;
}

double VuNeedleModel::rectifiedSum(const float* samples, int numSamples) noexcept
{
    // Four partial sums keep the additions from waiting on each other; non-finite samples
    // count as silence.
    const auto magnitude = [](float x)
    { return std::abs(x) <= std::numeric_limits<float>::max() ? double(std::abs(x)) : 0.0; };
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        for (int k = 0; k < 4; ++k)
            sums[k] += magnitude(samples[i + k]);
    for (; i < numSamples; ++i)
        sums[0] += magnitude(samples[i]);
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

void VuNeedleModel::addSample(double magnitude, double duration, bool silent) noexcept
{
    // Most samples fall inside the current tick: the same arithmetic as the loop below
    // without its bookkeeping.
    if (tickRemainder - duration >= vuneedle::tickEndTolerance)
    {
        accumulator += magnitude * duration;
        tickRemainder -= duration;
        return;
    }

    double remaining = duration;
    while (remaining > 0.0)
    {
        const double step = std::min(tickRemainder, remaining);
        accumulator += magnitude * step;
        tickRemainder -= step;
        remaining -= step;
        if (tickRemainder < vuneedle::tickEndTolerance)
            endTick(silent);
    }
}

void VuNeedleModel::endTick(bool silent) noexcept
{
    using namespace vuneedle;
    // Dividing by the tick's length gives the mean magnitude. A sine at -18 dBFS RMS (0.1259) has
    // a rectified mean of 0.1133, which the two factors turn into 1.0.
    const double drive = accumulator / tickSeconds * rectifiedMeanToRms * zeroVuGain;
    const double deviation = position - drive;
    position = stepPositionFromPosition * deviation + stepPositionFromVelocity * velocity + drive;
    velocity = stepVelocityFromPosition * deviation + stepVelocityFromVelocity * velocity;

    if (silent && std::abs(position) < restPosition && std::abs(velocity) < restVelocity)
        position = velocity = 0.0;

    accumulator = 0.0;
    tickRemainder = tickSeconds;
}

void VuNeedleModel::publish(double stamp) noexcept
{
    // The order must match the Published enum, whose values index the snapshot in read().
    published.publish({position, velocity, stamp, offset});
}

float VuNeedleModel::read() const noexcept
{
    // Read once, before the attempts: should a newer publication land meanwhile, its stamp lies
    // after now and its position is used as it stands.
    const double now = clock();
    SeqLockSnapshot<numPublished>::Values snapshot;
    for (int attempt = 0; attempt < vuneedle::readAttempts; ++attempt)
    {
        if (!published.tryRead(snapshot))
            continue;
        const double sincePublication = now - snapshot[publishedStamp] - snapshot[publishedOffset];
        const Motion motion{snapshot[publishedPosition], snapshot[publishedVelocity]};
        const double value = sincePublication <= 0.0
                                 ? motion.position
                                 : freeResponse(motion, sincePublication).position;
        // The model swings past 0: released from rest at 1.0 it reaches about -0.0125 after 0.4 s,
        // which is shown as 0.
        return std::isfinite(value) ? static_cast<float>(std::max(0.0, value)) : 0.0f;
    }

    // With no consistent snapshot the stamp may belong to another motion, so the position is used
    // without extrapolation.
    const double fallback = published.latest(publishedPosition);
    return std::isfinite(fallback) ? static_cast<float>(std::max(0.0, fallback)) : 0.0f;
}

} // namespace velq
