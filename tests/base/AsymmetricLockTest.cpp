#include "vorn/thread/AsymmetricLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// The test bodies run on the main thread (the fast side); helper threads take the slow side.

TEST(AsymmetricLock, AnotherThreadRevokesTheBiasAndAQuietMainThreadRestoresIt)
{
    vorn::thread::AsymmetricLock lock;
    EXPECT_TRUE(lock.IsBiased());
    for (int i = 0; i < 1000; ++i)
        std::lock_guard<vorn::thread::AsymmetricLock> guard(lock);
    EXPECT_TRUE(lock.IsBiased());

    std::thread([&] { std::lock_guard<vorn::thread::AsymmetricLock> guard(lock); }).join();
    EXPECT_FALSE(lock.IsBiased());

    int taken = 0;
    while (!lock.IsBiased() && taken < (1 << 18)) {
        std::lock_guard<vorn::thread::AsymmetricLock> guard(lock);
        ++taken;
    }
    EXPECT_TRUE(lock.IsBiased());
    EXPECT_GT(taken, 1000);
}

// Other threads come in bursts, together, so that the lock keeps changing between its biased and
// shared forms. The main thread stays inside longer than the other side's barrier takes, so that a
// thread that entered without waiting for it would be seen inside at the same time.
TEST(AsymmetricLock, MainThreadAndOthersExcludeEachOther)
{
    vorn::thread::AsymmetricLock lock;
    std::atomic<int> inside { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> othersDone { 0 };
    long counter = 0;
    volatile int busy = 0;
    auto holdOnce = [&](int spins) {
        std::lock_guard<vorn::thread::AsymmetricLock> guard(lock);
        if (inside.fetch_add(1) != 0)
            overlaps.fetch_add(1);
        for (int spin = 0; spin < spins; ++spin)
            busy = spin;
        ++counter;
        inside.fetch_sub(1);
    };
    std::vector<std::thread> others;
    std::barrier burstStart(3);
    for (int t = 0; t < 3; ++t) {
        others.emplace_back([&] {
            for (int burst = 0; burst < 8; ++burst) {
                burstStart.arrive_and_wait();
                for (int i = 0; i < 50; ++i)
                    holdOnce(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            othersDone.fetch_add(1);
        });
    }
    long mine = 0;
    for (; othersDone.load() < 3; ++mine)
        holdOnce(mine % 256 == 0 ? 5000 : 0);
    for (auto& other : others)
        other.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, mine + 3 * 8 * 50);
}
