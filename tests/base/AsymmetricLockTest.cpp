#include "vorn/thread/AsymmetricLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The test body runs on the main thread (the fast side); the helpers take the slow side. The main
// thread stays inside longer than the slow side's barrier takes, so that a slow side that entered
// without waiting for it would be seen inside at the same time.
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
    for (int t = 0; t < 3; ++t) {
        others.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                holdOnce(50);
            othersDone.fetch_add(1);
        });
    }
    long mine = 0;
    for (; othersDone.load() < 3; ++mine)
        holdOnce(5000);
    for (auto& other : others)
        other.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, mine + 3 * 1000);
}
