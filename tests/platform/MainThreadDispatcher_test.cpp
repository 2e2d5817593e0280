/*
 * Tests TQueuedDispatcher, which lets worker threads hand calls to the thread that created it.
 * Invoke from a worker queues the call and blocks until the main thread has run it, pumping with
 * WaitAndProcess or ProcessPending. Invoke on the main thread runs the call directly. An exception
 * thrown by a queued call comes back out of the worker's Invoke. The global MainThreadDispatcher
 * accessor must return an installed dispatcher and fall back to another one when it is cleared.
 */
#include "platform/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vek {
namespace {

// Runs queued calls on this (the main) thread until done is set.
void PumpUntil(TQueuedDispatcher& dispatcher, const std::atomic<bool>& done, int& processed)
{
    // WaitAndProcess waits up to 10 ms for work and returns how many calls it ran, so processed
    // sums every call handled on this thread.
    while (!done.load()) {
        processed += dispatcher.WaitAndProcess(10);
    }
    // One last drain after done is seen, so anything still queued is run and counted too.
    processed += dispatcher.ProcessPending();
}

TEST(QueuedDispatcherTest, InvokeFromWorkerRunsOnMainThreadAndWaits)
{
    TQueuedDispatcher dispatcher;
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    bool ranBeforeReturn = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_FALSE(dispatcher.IsMainThread());
        int value = 0;
        // value lives on the worker's stack yet is written from the main thread; that works only
        // because Invoke blocks until the call has run.
        dispatcher.Invoke([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        ranBeforeReturn = value == 42; // Invoke returned only after the call ran
        done = true;
    });
    int processed = 0;
    PumpUntil(dispatcher, done, processed);
    // ranOn is read only after join, which orders the read after the main thread's write.
    worker.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(processed, 1);
}

TEST(QueuedDispatcherTest, ExceptionReachesTheInvoker)
{
    TQueuedDispatcher dispatcher;
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The exception is raised on the main thread inside WaitAndProcess yet caught here,
            // and the call still counts as processed.
            dispatcher.Invoke([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    int processed = 0;
    PumpUntil(dispatcher, done, processed);
    worker.join();
    EXPECT_EQ(caught, "handler failed");
    EXPECT_EQ(processed, 1);
}

TEST(QueuedDispatcherTest, InvokeOnMainThreadRunsAtOnce)
{
    TQueuedDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.IsMainThread());
    bool ran = false;
    dispatcher.Invoke([&] { ran = true; });
    EXPECT_TRUE(ran);
    // A direct call queues nothing, so nothing is pending afterwards.
    EXPECT_EQ(dispatcher.ProcessPending(), 0);
    EXPECT_THROW(dispatcher.Invoke([] { throw std::logic_error("direct"); }), std::logic_error);
}

TEST(QueuedDispatcherTest, CallsFromSeveralWorkersEachRunOnce)
{
    TQueuedDispatcher dispatcher;
    constexpr int kWorkers = 4;
    constexpr int kCalls = 25;
    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    int counter = 0; // touched only on the main thread
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // counter is a plain int yet needs no lock, because every increment runs on the
                // main thread, one queued call at a time.
                dispatcher.Invoke([&] { ++counter; });
            }
            if (++finished == kWorkers) {
                done = true;
            }
        });
    }
    int processed = 0;
    PumpUntil(dispatcher, done, processed);
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_EQ(counter, kWorkers * kCalls);
    // 4 workers times 25 calls is 100 calls, each of which must run exactly once.
    EXPECT_EQ(processed, kWorkers * kCalls);
}

TEST(MainThreadDispatcherTest, InstalledDispatcherIsUsedUntilRemoved)
{
    auto mine = std::make_shared<TQueuedDispatcher>();
    SetMainThreadDispatcher(mine);
    EXPECT_EQ(&MainThreadDispatcher(), mine.get());
    // Clearing the installed dispatcher makes the accessor hand out a separate fallback object.
    SetMainThreadDispatcher(nullptr);
    TMainThreadDispatcher& fallback = MainThreadDispatcher();
    EXPECT_NE(&fallback, mine.get());
    EXPECT_TRUE(fallback.IsMainThread()); // the first thread to ask after the reset
}

} // namespace
} // namespace vek
