#pragma once
// Decoded bitmap subtitles waiting to be blended into the pictures they belong to.
#include <condition_variable>
#include <mutex>

#include "media/FFmpegApi.h"

namespace vek {

struct TSubpicture {
    AVSubtitle Sub{};
    double Pts = 0; // seconds
    bool Used = false;
};

struct TSubpictureQueue {
    static constexpr int Capacity = 4;
    TSubpicture Slots[Capacity];
    int ReadIndex = 0;
    int WriteIndex = 0;
    int Count = 0;
    bool StreamChanged = false;
    std::mutex Mutex;
    std::condition_variable Cond;

    TSubpictureQueue() = default;
    TSubpictureQueue(const TSubpictureQueue&) = delete;
    TSubpictureQueue& operator=(const TSubpictureQueue&) = delete;
    ~TSubpictureQueue();

    // Under Mutex: frees the oldest subpicture and advances the read index.
    void DropFirst();
    // Under Mutex: frees everything.
    void Clear();
    static void FreeSlot(TSubpicture& s);
};

} // namespace vek
