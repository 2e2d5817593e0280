#pragma once
#include <condition_variable>
#include <mutex>

namespace vek {

// A manual-reset event: once set it stays set, releasing every waiter, until ResetEvent.
class TEvent {
public:
    explicit TEvent(bool initiallySet = false) : set_(initiallySet) {}
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // Waits until the event is set or timeoutMs passes; a negative timeout waits forever.
    // Returns whether the event was set.
    bool WaitFor(int timeoutMs) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
};

} // namespace vek
