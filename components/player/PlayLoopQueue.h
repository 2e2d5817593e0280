#pragma once
// The play thread's work list: its own requests (refresh, quit, re-layout) and what the host
// window sent (resize, expose), in the one queue the play thread waits on.
#include <condition_variable>
#include <mutex>

#include "components/player/Ring.h"

namespace vek {

enum TPlayLoopEventKind : int { peRefresh, peQuit, peRelayout, peResize, peExpose };

struct TPlayLoopEvent {
    TPlayLoopEventKind Kind = peRefresh;
    int Width = 0; // peResize
    int Height = 0;
};

class TPlayLoopQueue {
public:
    void Post(const TPlayLoopEvent& event);
    // Blocks until an event is queued.
    TPlayLoopEvent Wait();
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    TRing<TPlayLoopEvent> events_;
};

} // namespace vek
