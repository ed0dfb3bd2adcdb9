/*
 * Uses a counting semaphore in two roles: starting at one as a lock, and starting at zero as a
 * signal.
 */
#include "vorn/thread/Semaphore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Semaphore, AsALockItKeepsOneHolderAtATime)
{
    vorn::thread::Semaphore lock(1, 1);
    EXPECT_FALSE(lock.Post()); // already at its maximum
    // These are plain integers, so only the semaphore orders the access to them; a second holder
    // could raise worst or lose part of the 4 x 2000 additions.
    int inside = 0;
    int worst = 0;
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                lock.Wait();
                worst = std::max(worst, ++inside);
                ++total;
                --inside;
                EXPECT_TRUE(lock.Post());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(worst, 1);
    EXPECT_EQ(total, 8000);
}

TEST(Semaphore, WaitBlocksUntilAPost)
{
    vorn::thread::Semaphore signal(0, 1);
    std::atomic<bool> passed { false };
    std::thread waiter([&] {
        signal.Wait();
        passed = true;
    });
    // A slow waiter can't make this check fail, since it has not passed either.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    EXPECT_TRUE(signal.Post());
    waiter.join();
    EXPECT_TRUE(passed.load());
}
