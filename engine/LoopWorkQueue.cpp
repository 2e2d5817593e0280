#include "engine/LoopWorkQueue.h"

#include "engine/FFmpegException.h"

namespace vek {

TLoopWorkQueue::TLoopWorkQueue(int Slots) : slots_(static_cast<size_t>(Slots < 1 ? 1 : Slots))
{
    for (TLoopWork& work : slots_) {
        work.Frame = ff::av_frame_alloc();
        work.Packet = ff::av_packet_alloc();
        if (!work.Frame || !work.Packet) {
            for (TLoopWork& made : slots_) {
                ff::av_frame_free(&made.Frame);
                ff::av_packet_free(&made.Packet);
            }
            throw FFmpegException("Cannot allocate the frame queue");
        }
    }
}

TLoopWorkQueue::~TLoopWorkQueue()
{
    for (TLoopWork& work : slots_) {
        Clear(work);
        ff::av_frame_free(&work.Frame);
        ff::av_packet_free(&work.Packet);
    }
}

void TLoopWorkQueue::Clear(TLoopWork& Work)
{
    if (Work.Frame) {
        ff::av_frame_unref(Work.Frame);
    }
    if (Work.Packet) {
        ff::av_packet_unref(Work.Packet);
    }
    if (Work.Kind == lwSubtitle) {
        ff::avsubtitle_free(&Work.Subtitle);
    }
    Work.Kind = lwEnd;
    Work.Text.clear();
}

TLoopWork* TLoopWorkQueue::BeginPut()
{
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return aborted_ || count_ < slots_.size(); });
    return aborted_ ? nullptr : &slots_[(head_ + count_) % slots_.size()];
}

void TLoopWorkQueue::EndPut()
{
    {
        std::lock_guard lock(lock_);
        ++count_;
    }
    changed_.notify_all();
}

TLoopWork* TLoopWorkQueue::BeginTake()
{
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return aborted_ || count_ > 0; });
    return aborted_ ? nullptr : &slots_[head_];
}

void TLoopWorkQueue::EndTake()
{
    {
        std::lock_guard lock(lock_);
        Clear(slots_[head_]);
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    changed_.notify_all();
}

void TLoopWorkQueue::Abort()
{
    {
        std::lock_guard lock(lock_);
        aborted_ = true;
    }
    changed_.notify_all();
}

} // namespace vek
