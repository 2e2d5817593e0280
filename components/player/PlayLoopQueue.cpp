/*
 * Passes play-loop events to the play thread: Post appends under the mutex and wakes one waiter,
 * Wait blocks until an event is queued and removes the oldest, and Clear drops all queued events.
 */
#include "components/player/PlayLoopQueue.h"

namespace vek {

void TPlayLoopQueue::Post(const TPlayLoopEvent& event)
{
    std::lock_guard lock(mutex_);
    events_.Push(event);
    cond_.notify_one();
}

TPlayLoopEvent TPlayLoopQueue::Wait()
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [this] { return !events_.Empty(); });
    TPlayLoopEvent e = events_.Front();
    events_.Pop();
    return e;
}

void TPlayLoopQueue::Clear()
{
    std::lock_guard lock(mutex_);
    events_.Clear();
}

} // namespace vek
