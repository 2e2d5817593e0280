/*
 * Tests TEvent, a manual-reset event: SetEvent keeps it set for every waiter until ResetEvent
 * clears it. WaitFor takes milliseconds, with 0 as a poll and -1 as no limit, and returns whether
 * the event was set.
 */
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vek {
namespace {

TEST(ManualResetEventTest, StaysSetUntilReset)
{
    TEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0));
    event.SetEvent();
    EXPECT_TRUE(event.IsSet());
    // Manual reset: a successful wait does not clear it.
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_TRUE(event.WaitFor(-1));
    event.ResetEvent();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0));
}

TEST(ManualResetEventTest, InitialStateIsChosenAtConstruction)
{
    TEvent set(true);
    EXPECT_TRUE(set.IsSet());
    EXPECT_TRUE(set.WaitFor(0));
}

TEST(ManualResetEventTest, WaitTimesOutWhenNotSet)
{
    TEvent event;
    // With no setter, a 20 ms wait must time out and leave the state unchanged.
    EXPECT_FALSE(event.WaitFor(20));
    EXPECT_FALSE(event.IsSet());
}

TEST(ManualResetEventTest, SetReleasesEveryWaiter)
{
    TEvent event;
    TEvent started;
    std::atomic<int> running{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            ++running;
            // started only tells the main thread that some waiter is running; running counts all
            // four.
            started.SetEvent();
            // Half wait forever, half with a timeout far longer than the test.
            if (event.WaitFor(i % 2 == 0 ? -1 : 600000)) {
                ++released;
            }
        });
    }
    ASSERT_TRUE(started.WaitFor(-1));
    // A thread may count itself but not yet be inside WaitFor when SetEvent runs; because the
    // event stays set, such a late waiter still returns true.
    while (running.load() < 4) {
        std::this_thread::yield();
    }
    EXPECT_EQ(released.load(), 0);
    event.SetEvent();
    for (std::thread& t : waiters) {
        t.join();
    }
    // A count of 4 shows that one SetEvent freed both the unlimited waiters and the timed ones.
    EXPECT_EQ(released.load(), 4);
    EXPECT_TRUE(event.IsSet());
}

} // namespace
} // namespace vek
