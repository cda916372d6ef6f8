#include "dsp/meter/SeqLockSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(SeqLockSnapshotThreads, ReaderNeverSeesATornPublication)
{
    // Every publication is (k, -k, 2k, k + 0.5): a copy mixing two publications breaks
    // the relation, and copies never go back in time. Overlaps are rare, so the writer
    // keeps publishing for a while (without the second look at the count, a quarter of a
    // second shows torn copies every time).
    const auto writeFor = std::chrono::milliseconds(250);
    velq::SeqLockSnapshot<4> snapshot;
    snapshot.publish({0.0, -0.0, 0.0, 0.5});
    std::atomic<bool> started{false}, done{false};
    long consistent = 0, torn = 0, backwards = 0;
    std::thread reader(
        [&]
        {
            double last = 0.0;
            velq::SeqLockSnapshot<4>::Values v{};
            started.store(true, std::memory_order_release);
            while (!done.load(std::memory_order_acquire))
            {
                if (!snapshot.tryRead(v))
                    continue;
                const double k = v[0];
                if (v[1] != -k || v[2] != 2.0 * k || v[3] != k + 0.5)
                    ++torn;
                else
                    ++consistent;
                backwards += k < last ? 1 : 0;
                last = k;
            }
        });
    while (!started.load(std::memory_order_acquire))
        std::this_thread::yield();
    const auto end = std::chrono::steady_clock::now() + writeFor;
    int publications = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        const double k = ++publications;
        snapshot.publish({k, -k, 2.0 * k, k + 0.5});
    }
    done.store(true, std::memory_order_release);
    reader.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(consistent + torn, 0) << "the reader never overlapped the writer";
    velq::SeqLockSnapshot<4>::Values last{};
    ASSERT_TRUE(snapshot.tryRead(last));
    EXPECT_EQ(last[0], (double)publications);
}
