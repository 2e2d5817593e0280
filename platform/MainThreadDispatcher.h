#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vek {

// Runs calls on the program's main (window) thread. Worker threads use Invoke to run an
// event handler there and wait for it, the way a blocking cross-thread call would.
class TMainThreadDispatcher {
public:
    virtual ~TMainThreadDispatcher() = default;
    virtual bool IsMainThread() const = 0;
    // Runs fn on the main thread and waits; an exception thrown by fn reaches the caller.
    // Called on the main thread itself, fn runs at once.
    virtual void Invoke(const std::function<void()>& fn) = 0;
    // Main thread only: runs every queued call. Returns how many ran.
    virtual int ProcessPending() = 0;
};

// The default dispatcher: a queue that the main thread drains with ProcessPending
// (or WaitAndProcess while it waits for something else).
class TQueuedDispatcher : public TMainThreadDispatcher {
public:
    // The constructing thread is the main thread.
    TQueuedDispatcher();
    bool IsMainThread() const override;
    void Invoke(const std::function<void()>& fn) override;
    int ProcessPending() override;
    // Main thread: waits up to timeoutMs for a queued call and runs what is queued.
    int WaitAndProcess(int timeoutMs);

protected:
    // Called under the queue's lock with each call queued: a main thread that sleeps in an
    // event loop of its own is woken here.
    virtual void CallQueued() {}

private:
    struct TCall;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<TCall>> calls_;
};

// The process-wide dispatcher. Until one is installed, a TQueuedDispatcher whose main
// thread is the first thread that asked for it.
TMainThreadDispatcher& MainThreadDispatcher();
// Installs a dispatcher (app/ installs the window toolkit's); nullptr restores the default.
void SetMainThreadDispatcher(std::shared_ptr<TMainThreadDispatcher> dispatcher);

} // namespace vek
