#pragma once

#include "dsp/Nonblocking.h"
#include "dsp/meter/SeqLockSnapshot.h"

namespace velq
{

/** One channel of a VU meter movement: a second-order mechanical model driven by the
    full-wave rectified, RMS-calibrated signal in fixed 1 ms steps, so the needle moves the
    same at any sample rate, oversampling factor or block size. 1.0 is 0 VU, the level of a
    sine at -18 dBFS RMS.

    The audio thread feeds and publishes; any thread may read. Between publications a reader
    extrapolates the needle's free response, delayed by a display offset of about two block
    periods, so the needle moves smoothly although it is published once per block. */
class VuNeedleModel
{
public:
    /** Seconds of a monotonic clock. */
    using Clock = double (*)() VELQ_NONBLOCKING;

    static double monotonicSeconds() VELQ_NONBLOCKING;

    explicit VuNeedleModel(Clock clockToUse = &monotonicSeconds) noexcept VELQ_NONBLOCKING;

    /** Back to rest; publishes with stamp 0 so the first block starts from rest. */
    void reset(double sampleRate, int maximumBlockSize) noexcept VELQ_NONBLOCKING;

    /** Once per host block, before any feeding: catches up with what readers have
        extrapolated since the last publication and sets the display offset. */
    void beginHostBlock(int numSamples, double hostSampleRate,
                        bool renderingOffline) noexcept VELQ_NONBLOCKING;

    /** Integrates a run of samples (all treated as 0 when silent) and publishes. */
    void feed(const float* samples, int numSamples, double sampleRate,
              bool silent) noexcept VELQ_NONBLOCKING;

    /** Exactly what feed() does with numSamples zeros, without reading any: the needle of a
        silent track keeps falling at the cost of one step per millisecond. */
    void feedZeros(int numSamples, double sampleRate, bool silent) noexcept VELQ_NONBLOCKING;

    /** Needle deflection now, never below 0 and always finite. Lock-free, any thread. */
    float read() const noexcept VELQ_NONBLOCKING;

    /** The audio thread's own needle position (for tests and diagnostics). */
    double livePosition() const noexcept { return position; }

private:
    struct Motion
    {
        double position;
        double velocity;
    };

    static Motion freeResponse(Motion start, double seconds) noexcept VELQ_NONBLOCKING;
    /** feed() and feedZeros(): samples is null for zeros. */
    void integrate(const float* samples, int numSamples, double sampleRate,
                   bool silent) noexcept VELQ_NONBLOCKING;
    int samplesInsideTick(double sampleSeconds) const noexcept VELQ_NONBLOCKING;
    static double rectifiedSum(const float* samples, int numSamples) noexcept VELQ_NONBLOCKING;
    void addSample(double magnitude, double duration, bool silent) noexcept VELQ_NONBLOCKING;
    void endTick(bool silent) noexcept VELQ_NONBLOCKING;
    void publish(double stamp) noexcept VELQ_NONBLOCKING;

    Clock clock;

    /** Position, velocity, publication time and display offset, in that order. */
    enum Published : std::size_t
    {
        publishedPosition,
        publishedVelocity,
        publishedStamp,
        publishedOffset,
        numPublished
    };
    SeqLockSnapshot<numPublished> published;

    double position = 0.0;
    double velocity = 0.0;
    double rate = 44100.0;
    double accumulator = 0.0;
    double tickRemainder = 0.001;
    double offset = 0.002;
    double lastBlockTime = 0.0;
};

} // namespace velq
