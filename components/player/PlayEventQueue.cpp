/*
 * Passes play events between threads: Post appends under the mutex and wakes one waiter, Wait
 * blocks until an event is queued and removes the oldest, and Clear drops all queued events.
 */
#include "components/player/PlayEventQueue.h"

namespace vek {

void TPlayEventQueue::Post(const TPlayEvent& event)
{
    std::lock_guard lock(mutex_);
    events_.Push(event);
    cond_.notify_one();
}

TPlayEvent TPlayEventQueue::Wait()
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [this] { return !events_.Empty(); });
    TPlayEvent e = events_.Front();
    events_.Pop();
    return e;
}

void TPlayEventQueue::Clear()
{
    std::lock_guard lock(mutex_);
    events_.Clear();
}

} // namespace vek
