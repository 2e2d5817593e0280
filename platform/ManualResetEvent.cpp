#include "platform/ManualResetEvent.h"

#include <chrono>

namespace vek {

void TEvent::SetEvent()
{
    // Notified under the lock: a waiter that finds the event set may free it at once, and
    // must not do so while this call still touches the condition variable.
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool TEvent::IsSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

bool TEvent::WaitFor(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0) {
        changed_.wait(lock, [this] { return set_; });
        return true;
    }
    // steady_clock: a change of the wall clock must not stretch or cut the wait.
    return changed_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                               [this] { return set_; });
}

} // namespace vek
