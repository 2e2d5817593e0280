#pragma once
// The player's event queue: position and state reports on their way to the event thread.
// A newer report replaces an undelivered one of the same kind; when full the oldest goes.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "components/player/PlayerTypes.h"

namespace vek {

enum TPlayerReportKind : int { pkPosition = 1, pkState = 2, pkQuit = 3 };

struct TPlayerReport {
    TPlayerReportKind Kind = pkPosition;
    TPlayState State = psPlay;
    std::int64_t Position = 0;
};

class TPlayerReportQueue {
public:
    static constexpr int Slots = 10; // holds at most Slots - 1 entries

    void Post(const TPlayerReport& event);
    // The oldest entry; false when empty.
    bool Take(TPlayerReport& event);
    // Waits up to timeoutMs for an entry; true when one is queued.
    bool WaitNotEmpty(int timeoutMs);
    // Wakes a waiter without an entry (the thread is to end).
    void Wake();
    int Count();

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    TPlayerReport slots_[Slots];
    int read_ = 0;  // oldest entry
    int write_ = 0; // next free slot; read_ == write_: empty
    bool woken_ = false;
};

} // namespace vek
