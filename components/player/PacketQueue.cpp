/*
 * Carries one stream's entries in order: Put moves a packet's reference into a packet drawn from
 * the spare pool, and Get moves it out to the caller and returns the emptied packet to the pool.
 * One mutex guards the ring, the pool, the byte count and the abort flag; each put wakes one
 * blocked Get and Abort wakes all of them.
 */
#include "components/player/PacketQueue.h"

namespace vek {

TPacketQueue::~TPacketQueue()
{
    Flush();
    // Flush has already recycled the queued packets into the pool, so freeing the pool frees them
    // all.
    for (AVPacket* p : spare_) {
        ff::av_packet_free(&p);
    }
}

AVPacket* TPacketQueue::TakeSpare()
{
    if (spare_.empty()) {
        // With the pool empty a new packet is allocated; a null result makes the put fail.
        return ff::av_packet_alloc();
    }
    AVPacket* p = spare_.back();
    spare_.pop_back();
    return p;
}

void TPacketQueue::Recycle(AVPacket* packet)
{
    if (packet) {
        ff::av_packet_unref(packet);
        spare_.push_back(packet);
    }
}

bool TPacketQueue::Put(AVPacket* packet)
{
    std::lock_guard lock(mutex_);
    if (abort_) {
        // On abort or a failed allocation the incoming reference is dropped, so the caller's
        // packet ends up blank either way.
        ff::av_packet_unref(packet);
        return false;
    }
    AVPacket* entry = TakeSpare();
    if (!entry) {
        ff::av_packet_unref(packet);
        return false;
    }
    ff::av_packet_move_ref(entry, packet);
    entries_.Push({ekPacket, entry});
    // Size counts payload plus a fixed overhead, e.g. a 1000-byte packet adds 1072; Get subtracts
    // the same amount.
    size_ += entry->size + EntryOverhead;
    cond_.notify_one();
    return true;
}

bool TPacketQueue::PutEnd(int streamIndex)
{
    std::lock_guard lock(mutex_);
    if (abort_) {
        return false;
    }
    AVPacket* entry = TakeSpare();
    if (!entry) {
        return false;
    }
    // A spare or new packet has no data and size 0, so only its stream index is set: that empty
    // packet is the end-of-stream mark.
    entry->stream_index = streamIndex;
    entries_.Push({ekPacket, entry});
    size_ += EntryOverhead;
    cond_.notify_one();
    return true;
}

bool TPacketQueue::PutFlush()
{
    std::lock_guard lock(mutex_);
    if (abort_) {
        return false;
    }
    entries_.Push({ekFlush, nullptr});
    size_ += EntryOverhead;
    cond_.notify_one();
    return true;
}

int TPacketQueue::Get(AVPacket* packet, TEntryKind* kind, bool block)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (abort_) {
            return -1;
        }
        if (!entries_.Empty()) {
            TEntry e = entries_.Front();
            entries_.Pop();
            *kind = e.Kind;
            if (e.Packet) {
                size_ -= e.Packet->size + EntryOverhead;
                // Any reference the caller's packet still holds is released first rather than
                // overwritten.
                ff::av_packet_unref(packet);
                ff::av_packet_move_ref(packet, e.Packet);
                // The emptied entry goes back to the pool under the lock already held.
                Recycle(e.Packet);
            } else {
                size_ -= EntryOverhead;
            }
            return 1;
        }
        // Abort is checked before the ring on each wake, so -1 wins over queued entries; 0 is
        // returned only to non-blocking callers.
        if (!block) {
            return 0;
        }
        cond_.wait(lock);
    }
}

void TPacketQueue::Flush()
{
    std::lock_guard lock(mutex_);
    // Flush marks carry no packet and are skipped by Recycle; packets go back to the pool for
    // reuse.
    entries_.ForEach([this](TEntry& e) { Recycle(e.Packet); });
    entries_.Clear();
    size_ = 0;
}

void TPacketQueue::Abort()
{
    std::lock_guard lock(mutex_);
    abort_ = true;
    cond_.notify_all();
}

bool TPacketQueue::Aborted() const
{
    std::lock_guard lock(mutex_);
    return abort_;
}

int TPacketQueue::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.Size());
}

std::int64_t TPacketQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return size_;
}

} // namespace vek
