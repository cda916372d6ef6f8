// Runs under ThreadSanitizer too: the display thread, the message thread and a reader of
// the counters meet here exactly as they do in the editor.
#include "FakeNeedlePlatform.h"
#include "vu/NativeNeedle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velq::vu;
using velq::test::FakeDisplayLink;
using velq::test::FakeLayers;
using velq::test::meterGeometry;

namespace
{
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

TEST(NeedleClockThreads, StopWaitsForARunningTickAndNoCallbackFollows)
{
    FakeDisplayLink::Log linkLog;
    NeedleClock clock(FakeDisplayLink::factory(linkLog, 60.0, 1));
    NativeNeedle needle(std::make_unique<FakeLayers>());
    needle.bindTo(&clock);

    std::atomic<bool> inside{false}, release{false};
    std::atomic<int> calls{0};
    auto level = [&]
    {
        inside = true;
        ++calls;
        while (!release) // hold the tick until the message thread is inside stop()
            std::this_thread::yield();
        inside = false;
        return (float)(calls.load() % 7) / 7.0f;
    };
    int view = 0;
    ASSERT_TRUE(needle.present(&view, {meterGeometry(), 0xFF1F1A17u, 0xFF161311u, {}, level, 0}));
    ASSERT_TRUE(waitUntil([&] { return inside.load(); }));

    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release = true;
        });
    clock.stop();
    EXPECT_FALSE(inside.load()) << "stop returned while a tick was still running";
    const auto callsAtStop = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), callsAtStop) << "a tick ran after stop returned";
    EXPECT_FALSE(clock.isRunning());

    EXPECT_FALSE(needle.present(&view, {meterGeometry(), 0, 0, {}, level, 0}))
        << "a stopped clock never starts again";
    EXPECT_EQ(calls.load(), callsAtStop);
    releaser.join();
}

TEST(NeedleClockThreads, CountersAddUpWhileTheMessageThreadKeepsPresenting)
{
    FakeDisplayLink::Log linkLog;
    NeedleClock clock(FakeDisplayLink::factory(linkLog, 59.94, 1));
    auto* layersA = new FakeLayers();
    auto* layersB = new FakeLayers();
    NativeNeedle needleA{std::unique_ptr<NeedlePlatform>(layersA)};
    NativeNeedle needleB{std::unique_ptr<NeedlePlatform>(layersB)};
    needleA.bindTo(&clock);
    needleB.bindTo(&clock);

    // Needle A moves on every call, needle B never does after its first path.
    std::atomic<int> movesOfA{0};
    auto moving = [&] { return (float)(++movesOfA % 100) / 100.0f + 0.001f; };
    auto still = [] { return 0.25f; };
    int view = 0;
    ASSERT_TRUE(needleA.present(&view, {meterGeometry(), 1, 2, {}, moving, 0}));
    ASSERT_TRUE(needleB.present(&view, {meterGeometry(), 1, 2, {}, still, 0.25f}));

    // The message thread keeps presenting (taking the slot lock) while the display thread
    // ticks, and a reader polls the counters as the frame log does.
    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            while (!done)
            {
                clock.counters().gapMaxMs.exchange(0.0);
                (void)clock.counters().callbackMs.load();
                (void)clock.counters().presents.load();
            }
        });
    for (int frame = 0; frame < 200 || clock.counters().presents.load() < 20; ++frame)
    {
        auto geometry = meterGeometry();
        geometry.frameX = (float)(frame % 3); // a moving window rewrites the slot
        ASSERT_TRUE(needleA.present(&view, {geometry, 1, 2, {}, moving, 0}));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    clock.stop();
    done = true;
    reader.join();

    const auto presents = clock.counters().presents.load();
    EXPECT_GT(presents, 0u);
    EXPECT_EQ((int)presents, linkLog.commits.load()) << "one transaction per present";
    EXPECT_EQ(linkLog.transactions.load(), linkLog.commits.load());
    EXPECT_EQ(layersB->stroke->pathCount(), 1) << "a needle at rest costs no path";
    EXPECT_GE(layersA->stroke->pathCount(), (int)presents);
    EXPECT_GE(clock.counters().callbackMs.load(), 0.0);
    EXPECT_DOUBLE_EQ(clock.counters().refreshHz.load(), 59.94);
}
