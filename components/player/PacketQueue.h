#pragma once
// One stream's packets between the read thread and its decoder. Besides packets it carries
// flush marks (the decoder drops its state) and end-of-stream marks (empty packets).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "components/player/Ring.h"
#include "media/FFmpegApi.h"

namespace vek {

class TPacketQueue {
public:
    enum TEntryKind { ekPacket, ekFlush };
    // What each entry adds to Size() besides its packet's bytes.
    static constexpr std::int64_t EntryOverhead = 72;

    TPacketQueue() = default;
    ~TPacketQueue();
    TPacketQueue(const TPacketQueue&) = delete;
    TPacketQueue& operator=(const TPacketQueue&) = delete;

    // Takes over the packet's reference (the packet is left blank). False when aborted.
    bool Put(AVPacket* packet);
    // An empty packet of the stream: the decoder drains.
    bool PutEnd(int streamIndex);
    bool PutFlush();
    // 1: *kind and (for packets) packet filled; 0: nothing queued (only when !block);
    // -1: aborted.
    int Get(AVPacket* packet, TEntryKind* kind, bool block);
    // Drops every entry.
    void Flush();
    // Wakes every waiter; Put and Get fail from now on.
    void Abort();
    bool Aborted() const;

    int Count() const;
    std::int64_t Size() const;

private:
    struct TEntry {
        TEntryKind Kind = ekPacket;
        AVPacket* Packet = nullptr; // nullptr for flush marks
    };
    AVPacket* TakeSpare();
    void Recycle(AVPacket* packet);

    mutable std::mutex mutex_;
    std::condition_variable cond_;
    TRing<TEntry> entries_{64};
    std::vector<AVPacket*> spare_; // emptied packets for reuse: no allocation per packet once warm
    std::int64_t size_ = 0;
    bool abort_ = false;
};

} // namespace vek
