#pragma once
// The display queue: two decoded pictures waiting for their display time.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "components/player/Overlay.h"

namespace vek {

struct TPictureSlot {
    TOverlay Overlay;
    // Under the queue mutex:
    double Time = 0;           // presentation time, seconds
    std::int64_t Pos = -1;     // byte position of its packet
    double TargetTime = 0;     // when to show it (frame-timer clock, seconds)
    double SampleAspect = 0;   // the picture's pixel shape; 0 when unknown
};

struct TPictureQueue {
    static constexpr int Capacity = 2;
    TPictureSlot Slots[Capacity];
    int ReadIndex = 0;
    int WriteIndex = 0;
    int Count = 0;
    int ShownIndex = -1; // the slot on screen; -1 before the first picture
    std::mutex Mutex;
    std::condition_variable Cond;
};

} // namespace vek
