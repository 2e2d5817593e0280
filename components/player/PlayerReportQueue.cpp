/*
 * Implements the report queue as a ring of Slots entries under one mutex. Post merges or appends
 * and wakes waiters, Take pops the oldest, and WaitNotEmpty lets the event thread sleep until a
 * post or a Wake.
 */
#include "components/player/PlayerReportQueue.h"

#include <chrono>

namespace vek {

void TPlayerReportQueue::Post(const TPlayerReport& event)
{
    std::lock_guard lock(mutex_);
    // The slot written last; with write_ 0 it is slot 9.
    const int newest = (write_ + Slots - 1) % Slots;
    if (read_ != write_ && slots_[newest].Kind == event.Kind) {
        slots_[newest] = event;
    } else {
        slots_[write_] = event;
        write_ = (write_ + 1) % Slots;
        // Full: the oldest entry is dropped. Example: read_ 4 with write_ moving from 3 to 4
        // pushes read_ to 5.
        if (write_ == read_) {
            read_ = (read_ + 1) % Slots;
        }
    }
    notEmpty_.notify_all();
}

bool TPlayerReportQueue::Take(TPlayerReport& event)
{
    std::lock_guard lock(mutex_);
    if (read_ == write_) {
        return false;
    }
    event = slots_[read_];
    read_ = (read_ + 1) % Slots;
    return true;
}

bool TPlayerReportQueue::WaitNotEmpty(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    notEmpty_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return read_ != write_ || woken_; });
    // A Wake counts once; the result still tells whether an entry is queued.
    woken_ = false;
    return read_ != write_;
}

void TPlayerReportQueue::Wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    notEmpty_.notify_all();
}

int TPlayerReportQueue::Count()
{
    std::lock_guard lock(mutex_);
    return (write_ - read_ + Slots) % Slots;
}

} // namespace vek
