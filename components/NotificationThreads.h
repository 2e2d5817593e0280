#pragma once
// Short-lived threads that deliver one notification each, so that the thread raising it
// does not wait for the handler. The owner joins whatever is left when it goes.
#include <functional>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace vek {

class TNotificationThreads {
public:
    TNotificationThreads() = default;
    ~TNotificationThreads();
    TNotificationThreads(const TNotificationThreads&) = delete;
    TNotificationThreads& operator=(const TNotificationThreads&) = delete;

    // Runs Call on a new thread; threads that ended are reaped first. AfterEarlier: Call
    // waits until every notification started before it has been delivered.
    void Start(std::function<void()> Call, bool AfterEarlier = false);
    // Waits for every thread started so far (not from one of them). On the main thread the
    // dispatcher's queued calls run meanwhile, since a handler may be waiting for it.
    void WaitAll();
    // Whether the calling thread is one of the notification threads.
    bool IsNotificationThread() const;
    // Whether a notification started is not delivered yet.
    bool Pending() const;

private:
    struct TEntry {
        std::thread Thread;
        bool Done = false; // guarded by mutex_
    };
    void ReapLocked();

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::list<std::shared_ptr<TEntry>> entries_;
};

} // namespace vek
