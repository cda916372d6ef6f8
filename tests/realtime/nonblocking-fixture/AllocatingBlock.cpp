// Proves the compile-time check bites (tests/realtime/CMakeLists.txt): an audio-thread
// function that allocates must not compile.
#include "dsp/Nonblocking.h"

int sumOfNewOnes(int size) noexcept VELQ_NONBLOCKING;

int sumOfNewOnes(int size) noexcept
{
    auto* ones = new int[(unsigned)size];
    int sum = 0;
    for (int i = 0; i < size; ++i)
        sum += ones[i] = 1;
    delete[] ones;
    return sum;
}
