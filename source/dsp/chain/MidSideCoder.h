#pragma once

#include "dsp/Nonblocking.h"

namespace velq
{

/** Mid/side coding around a stage that works on two channels one at a time. The matrix
    [1 1; 1 -1] / sqrt(2) is orthonormal and its own inverse, so one step both encodes and
    decodes and the round trip keeps unity gain. Without state: nothing to prepare or reset. */
class MidSideCoder
{
public:
    /** L/R -> M/S, and the same step M/S -> L/R, in place. */
    static void transform(float* left, float* right, int numSamples) noexcept VELQ_NONBLOCKING;

    /** Runs stage(samples, numSamples, side) on side 0 then side 1: on left and right as
        they are, or on mid and side between an encode and a decode. */
    template <typename Stage>
    static void process(bool midSide, float* left, float* right, int numSamples, Stage&& stage)
    {
        processTogether(midSide, left, right, numSamples,
                        [&stage](float* side0, float* side1, int n)
                        {
                            stage(side0, n, 0);
                            stage(side1, n, 1);
                        });
    }

    /** Runs stage(side0, side1, numSamples) once for both sides together. */
    template <typename Stage>
    static void processTogether(bool midSide, float* left, float* right, int numSamples,
                                Stage&& stage)
    {
        if (midSide)
            transform(left, right, numSamples);
        stage(left, right, numSamples);
        if (midSide)
            transform(left, right, numSamples);
    }
};

} // namespace velq
