#pragma once
// Delivers the player's position and state reports, one playback's worth: it ends after
// the stop state (or the quit entry that stands for it).
#include <atomic>
#include <thread>

#include "components/player/PlayerReportQueue.h"

namespace vek {

class TCustomPlayer;

class TEventThread {
public:
    explicit TEventThread(TCustomPlayer& player) : player_(player) {}
    // Ends and joins the thread: only once Done(), or from a thread other than the one the
    // handlers run on.
    ~TEventThread();
    TEventThread(const TEventThread&) = delete;
    TEventThread& operator=(const TEventThread&) = delete;

    // Reports may be queued before the thread starts.
    void Start();
    TPlayerReportQueue& Queue() { return queue_; }
    bool Started() const { return thread_.joinable(); }
    bool Done() const { return done_; }
    void Terminate();

private:
    void Execute();

    TCustomPlayer& player_;
    TPlayerReportQueue queue_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> terminated_{false};
};

} // namespace vek
