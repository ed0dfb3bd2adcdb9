/*
 * Checks which window messages the queue accepts and in what order it gives them back. Each case
 * pushes a list into a fresh queue, drains it and compares the rest with the list expected. The
 * last test shows that the limit on system changes depends on what is still waiting, not on what
 * was ever pushed.
 */
#include "vorn/_platform/DeferredMessageQueue.h"

#include "compat/win32/WinMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quodle::DeferredMessage;
using Quodle::DeferredMessageQueue;

std::vector<UINT> Drain(DeferredMessageQueue& queue)
{
    std::vector<UINT> messages;
    DeferredMessage record {};
    while (queue.Pop(record))
        messages.push_back(record.message);
    return messages;
}

struct QueueCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<UINT> pushed;
    std::vector<UINT> kept;
};

class DeferredMessageQueueRules : public ::testing::TestWithParam<QueueCase> { };

TEST_P(DeferredMessageQueueRules, KeepsWhatTheRulesAllow)
{
    DeferredMessageQueue queue;
    // The result is ignored, since many cases push messages that are meant to be refused.
    for (UINT message : GetParam().pushed)
        queue.Push({ nullptr, message, 0, 0 });
    EXPECT_EQ(Drain(queue), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeferredMessageQueueRules,
    ::testing::Values(QueueCase { "TimersCoalesce", { WM_TIMER, WM_TIMER }, { WM_TIMER } },
        QueueCase {
            "TimerAfterKeyIsKept", { WM_TIMER, WM_KEYDOWN, WM_TIMER }, { WM_TIMER, WM_KEYDOWN, WM_TIMER } },
        QueueCase { "NothingAfterClose", { WM_KEYDOWN, WM_CLOSE, WM_KEYUP, WM_TIMER, WM_CLOSE },
            { WM_KEYDOWN, WM_CLOSE } },
        QueueCase { "OneSystemChangeWaits",
            { WM_SYSCOLORCHANGE, WM_MOUSEMOVE, WM_DISPLAYCHANGE, WM_SYSCOLORCHANGE },
            { WM_SYSCOLORCHANGE, WM_MOUSEMOVE } },
        QueueCase { "MouseMovesAllKept", { WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN },
            { WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeferredMessageQueue, SystemChangeQueuesAgainOnceTaken)
{
    DeferredMessageQueue queue;
    EXPECT_TRUE(queue.Push({ nullptr, WM_DISPLAYCHANGE, 0, 0 }));
    EXPECT_EQ(Drain(queue), std::vector<UINT> { WM_DISPLAYCHANGE });
    // The earlier change has been taken out, so another is accepted.
    EXPECT_TRUE(queue.Push({ nullptr, WM_SYSCOLORCHANGE, 0, 0 }));
    EXPECT_TRUE(queue.Push({ nullptr, WM_CLOSE, 0, 0 }));
    EXPECT_EQ(queue.Size(), 2u);
}

} // namespace
