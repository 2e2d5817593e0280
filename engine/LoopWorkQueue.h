#pragma once
// The bounded queue between the loop's two stages: a ring of work slots, each with its own
// frame and packet made once, so that nothing is allocated per frame. One thread puts, one
// takes; Abort wakes both for good.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/LoopWork.h"

namespace vek {

class TLoopWorkQueue {
public:
    // Raises FFmpegException when the slots' frames or packets cannot be made.
    explicit TLoopWorkQueue(int Slots);
    ~TLoopWorkQueue();
    TLoopWorkQueue(const TLoopWorkQueue&) = delete;
    TLoopWorkQueue& operator=(const TLoopWorkQueue&) = delete;

    // The next free slot to fill (waits while the queue is full), or nullptr once aborted.
    TLoopWork* BeginPut();
    // Hands the slot filled since BeginPut to the taker.
    void EndPut();
    // The oldest filled slot (waits while the queue is empty), or nullptr once aborted.
    TLoopWork* BeginTake();
    // Frees the slot taken: its frame, packet and subtitle are released for reuse.
    void EndTake();
    void Abort();
    // Whether at least half of the slots are filled (the taking side is behind).
    bool Backlogged();
    // For the putting side: the next of its own pictures to scale into, taken in turn from a
    // ring a few longer than the queue, so that the encoder has let go of it by then (else the
    // scaler's make-writable takes a new buffer). Buffers are made on first use and kept.
    AVFrame* NextPicture();

private:
    static void Clear(TLoopWork& Work);
    void Release();

    std::vector<TLoopWork> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    size_t head_ = 0;  // the oldest filled slot
    size_t count_ = 0; // filled slots
    bool aborted_ = false;
    std::vector<AVFrame*> pictures_;
    size_t nextPicture_ = 0;
};

} // namespace vek
