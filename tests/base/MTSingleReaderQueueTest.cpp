/*
 * Exercises a queue that many threads push to and one thread pops from. Pop serves a batch newest
 * first, and items pushed meanwhile wait until that batch is used up. Jobs carry their own link,
 * so the tests own the storage and keep it alive while it is queued.
 */
#include "vorn/thread/MTSingleReaderQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Job : vorn::collections::MTSingleReaderQueue<Job>::ItemBase {
    int value = 0;
};

// Gives -1 for an empty queue, which no job in the test uses as its value.
int PopValue(vorn::collections::MTSingleReaderQueue<Job>& queue)
{
    Job* job = queue.Pop();
    return job ? job->value : -1;
}

} // namespace

TEST(MTSingleReaderQueue, NewestFirstWithinEachBatch)
{
    vorn::collections::MTSingleReaderQueue<Job> queue;
    Job jobs[4];
    for (int i = 0; i < 4; ++i)
        jobs[i].value = i + 1;

    EXPECT_EQ(queue.Pop(), nullptr);
    for (int i = 0; i < 3; ++i)
        queue.Push(&jobs[i]);
    EXPECT_EQ(PopValue(queue), 3);
    // Job 4 arrives while 2 and 1 are still left of the first batch, so it comes out last.
    queue.Push(&jobs[3]);
    EXPECT_EQ(PopValue(queue), 2);
    EXPECT_EQ(PopValue(queue), 1);
    EXPECT_EQ(PopValue(queue), 4);
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(jobs[0].mNext, nullptr);
}

TEST(MTSingleReaderQueue, ManyWritersOneReaderLoseNothing)
{
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 5000;
    vorn::collections::MTSingleReaderQueue<Job> queue;
    std::vector<Job> jobs(kWriters * kPerWriter);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kPerWriter; ++i) {
                // Each writer fills its own stretch of slots, and the value equals the index, so
                // the reader can tell which job arrived.
                Job& job = jobs[w * kPerWriter + i];
                job.value = w * kPerWriter + i;
                queue.Push(&job);
            }
        });
    }
    std::vector<int> seen(jobs.size(), 0);
    std::size_t received = 0;
    while (received < jobs.size()) {
        if (Job* job = queue.Pop()) {
            ++seen[job->value];
            ++received;
        } else {
            // An empty queue may just mean that the writers are behind.
            std::this_thread::yield();
        }
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
    // Counting exact ones catches duplicates as well as losses.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(jobs.size()));
}
