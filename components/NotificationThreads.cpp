/*
 * Keeps a list of entries, each a thread that runs one callback, plus a Done flag that is set
 * under mutex_ once the callback and its captures are gone. Start first reaps finished entries,
 * then launches a thread that may wait on done_ until every earlier entry is done. WaitAll polls
 * every 5 ms until only the calling thread's own entry remains, and when called on the main thread
 * it pumps the dispatcher between polls. The destructor runs WaitAll and then detaches whatever is
 * left.
 */
#include "components/NotificationThreads.h"

#include <chrono>
#include <vector>

#include "platform/MainThreadDispatcher.h"

namespace vek {

TNotificationThreads::~TNotificationThreads()
{
    WaitAll();
    // Only a thread whose own handler is freeing the owner can be left here.
    for (const auto& entry : entries_) {
        if (entry->Thread.joinable()) {
            entry->Thread.detach();
        }
    }
}

void TNotificationThreads::Start(std::function<void()> Call, bool AfterEarlier)
{
    std::lock_guard lock(mutex_);
    ReapLocked();
    std::vector<std::shared_ptr<TEntry>> earlier;
    if (AfterEarlier) {
        // The snapshot is taken under mutex_, so it holds exactly the entries started before this
        // one; entries added later are never waited for.
        earlier.assign(entries_.begin(), entries_.end());
    }
    auto entry = std::make_shared<TEntry>();
    // The thread starts only after it is in the list, so IsNotificationThread sees it.
    entry->Thread = std::thread([this, entry, earlier = std::move(earlier), call = std::move(Call)]() mutable {
        {
            // Done is read under the same mutex_ that the finishing thread holds when it sets
            // Done, before notify_all, so no wakeup is lost between the check and the wait.
            std::unique_lock started(mutex_);
            done_.wait(started, [&] {
                for (const auto& other : earlier) {
                    if (!other->Done) {
                        return false;
                    }
                }
                return true;
            });
        }
        call();
        call = nullptr; // the handler's captures go on this thread, before Done
        {
            std::lock_guard done(mutex_);
            entry->Done = true;
        }
        done_.notify_all();
    });
    entries_.push_back(entry);
}

void TNotificationThreads::ReapLocked()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->Done) {
            (*it)->Thread.join(); // it has left its body: the join is immediate
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TNotificationThreads::WaitAll()
{
    TMainThreadDispatcher& dispatcher = MainThreadDispatcher();
    const bool onMain = dispatcher.IsMainThread();
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        std::vector<std::shared_ptr<TEntry>> pending;
        {
            std::lock_guard lock(mutex_);
            ReapLocked();
            for (const auto& entry : entries_) {
                // The caller's own entry is left out so that a handler calling WaitAll does not
                // wait on itself. The loop still ends once every other entry has been reaped.
                if (entry->Thread.get_id() != self) {
                    pending.push_back(entry);
                }
            }
        }
        if (pending.empty()) {
            return;
        }
        if (onMain) {
            dispatcher.ProcessPending();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool TNotificationThreads::Pending() const
{
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        // An entry that is finished but not yet reaped counts as delivered here.
        if (!entry->Done) {
            return true;
        }
    }
    return false;
}

bool TNotificationThreads::IsNotificationThread() const
{
    std::lock_guard lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& entry : entries_) {
        if (entry->Thread.get_id() == self) {
            return true;
        }
    }
    return false;
}

} // namespace vek
