#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace velq::test;

// The same session runs under RealtimeSanitizer in tests/realtime/ProcessorRealtimeTest.cpp,
// which also sees locks and blocking calls; this counter also runs in the sanitizer builds.
TEST(RealtimeSafety, ProcessBlockNeverTouchesTheHeap)
{
    const auto skipped = runScriptedSession(
        [](auto&& run, const char* moved, int block)
        {
            velq::test::ScopedAllocationCounter counter;
            run();
            ASSERT_EQ(counter.counts().total(), 0)
                << "after moving " << moved << ", block " << block;
        });
    EXPECT_GT(skipped, 0) << "the silent path was not taken";
}

namespace
{
// Through volatile function pointers, so the optimiser cannot drop the pairs.
void* (*volatile allocateRaw)(std::size_t) = std::malloc;
void (*volatile freeRaw)(void*) = std::free;
[[gnu::noinline]] std::vector<int>* makeVector()
{
    return new std::vector<int>(64);
}
} // namespace

TEST(RealtimeSafety, CounterSeesAllocations)
{
    // Guards the guard: the counter must notice both new and malloc.
    velq::test::ScopedAllocationCounter counter;
    auto* vector = makeVector();
    delete vector;
    freeRaw(allocateRaw(16));
    EXPECT_GE(counter.counts().allocations, 3);
    EXPECT_GE(counter.counts().deallocations, 3);
}

TEST(RealtimeSafety, OutputIsFiniteForHostileInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e-40f, -1e-42f, 1e6f, -1e6f, 1.0f, 0.0f};
    for (int choice = 0; choice < 4; ++choice)
    {
        auto processor = makePrepared(choice, 48000.0, 128);
        StereoSignal input;
        for (int i = 0; i < 4096; ++i)
        {
            input.left.push_back(values[(size_t)(i / 7) % std::size(values)]);
            input.right.push_back(values[(size_t)(i / 5) % std::size(values)]);
        }
        const auto output = process(*processor, input, 128);
        // The next block of ordinary audio must come out finite too: nothing got stuck.
        const auto after = process(*processor, makeNoise(4096, 0.5f), 128);
        for (const auto* signal : {&output, &after})
            for (int i = 0; i < signal->size(); ++i)
                ASSERT_TRUE(std::isfinite(signal->left[(size_t)i]) &&
                            std::isfinite(signal->right[(size_t)i]))
                    << "oversampling choice " << choice << " sample " << i;
    }
}
