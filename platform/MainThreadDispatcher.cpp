/*
 * Implements a blocking cross-thread call. A worker wraps its function in a shared TCall, queues
 * it under mutex_ and sleeps on the call's own condition variable. The main thread pops each call,
 * runs it and marks it done. The process-wide instance is created on first use under its own
 * mutex.
 */
#include "platform/MainThreadDispatcher.h"

#include <chrono>
#include <exception>

namespace vek {

// Shared by the waiting worker and the main thread; done and error are set and read under the
// dispatcher's mutex_.
struct TQueuedDispatcher::TCall {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
};

TQueuedDispatcher::TQueuedDispatcher() : mainThread_(std::this_thread::get_id()) {}

bool TQueuedDispatcher::IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

void TQueuedDispatcher::Invoke(const std::function<void()>& fn)
{
    // Running at once avoids waiting on a queue that only this thread drains.
    if (IsMainThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<TCall>();
    call->fn = fn;
    std::unique_lock lock(mutex_);
    calls_.push_back(call);
    queued_.notify_all();
    CallQueued();
    call->finished.wait(lock, [&] { return call->done; });
    if (call->error) {
        std::rethrow_exception(call->error);
    }
}

int TQueuedDispatcher::ProcessPending()
{
    int count = 0;
    std::unique_lock lock(mutex_);
    while (!calls_.empty()) {
        std::shared_ptr<TCall> call = calls_.front();
        calls_.pop_front();
        // Unlocked while fn runs, so workers can keep queuing; calls queued meanwhile run in this
        // same pass.
        lock.unlock();
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        lock.lock();
        // done is set under the lock, so the waiting worker cannot miss the notification.
        call->done = true;
        call->finished.notify_all();
        ++count;
    }
    return count;
}

int TQueuedDispatcher::WaitAndProcess(int timeoutMs)
{
    {
        std::unique_lock lock(mutex_);
        queued_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !calls_.empty(); });
    }
    // The wait's lock is released first because ProcessPending takes the same mutex.
    return ProcessPending();
}

namespace {
std::mutex g_dispatcherMutex;
std::shared_ptr<TMainThreadDispatcher> g_dispatcher;
} // namespace

TMainThreadDispatcher& MainThreadDispatcher()
{
    std::lock_guard lock(g_dispatcherMutex);
    if (!g_dispatcher) {
        g_dispatcher = std::make_shared<TQueuedDispatcher>();
    }
    return *g_dispatcher;
}

void SetMainThreadDispatcher(std::shared_ptr<TMainThreadDispatcher> dispatcher)
{
    std::lock_guard lock(g_dispatcherMutex);
    g_dispatcher = std::move(dispatcher);
}

} // namespace vek
