/*
 * Hands work from the loop's reading stage to its output stage through a fixed ring of slots
 * guarded by one mutex and one condition variable. BeginPut/EndPut and BeginTake/EndTake bracket
 * each slot: the slot is filled or read outside the lock, and only the End calls move count_ and
 * head_. Every slot's frame and packet, and every picture, is allocated in the constructor and
 * freed by Release.
 */
#include "engine/LoopWorkQueue.h"

#include "engine/FFmpegException.h"

namespace vek {

namespace {

// Frames the encoder may still hold when the ring comes round (reordering, reference).
constexpr size_t kEncoderHeldPictures = 8;

} // namespace

// Slots below 1 become 1, and the picture ring is kEncoderHeldPictures longer than the slot ring,
// so 16 slots give 24 pictures.
TLoopWorkQueue::TLoopWorkQueue(int Slots)
    : slots_(static_cast<size_t>(Slots < 1 ? 1 : Slots)), pictures_(slots_.size() + kEncoderHeldPictures, nullptr)
{
    bool made = true;
    for (TLoopWork& work : slots_) {
        work.Frame = ff::av_frame_alloc();
        work.Packet = ff::av_packet_alloc();
        made = made && work.Frame && work.Packet;
    }
    for (AVFrame*& picture : pictures_) {
        picture = ff::av_frame_alloc();
        made = made && picture;
    }
    if (!made) {
        // A constructor that throws runs no destructor, so whatever was allocated is freed here
        // before the throw.
        Release();
        throw FFmpegException("Cannot allocate the frame queue");
    }
}

TLoopWorkQueue::~TLoopWorkQueue() { Release(); }

void TLoopWorkQueue::Release()
{
    for (TLoopWork& work : slots_) {
        Clear(work);
        ff::av_frame_free(&work.Frame);
        ff::av_packet_free(&work.Packet);
    }
    for (AVFrame*& picture : pictures_) {
        ff::av_frame_free(&picture);
    }
}

bool TLoopWorkQueue::Backlogged()
{
    std::lock_guard lock(lock_);
    // With 8 slots this turns true once 4 are filled.
    return count_ * 2 >= slots_.size();
}

AVFrame* TLoopWorkQueue::NextPicture()
{
    // Takes no lock, as it is meant for the putting side alone; the index wraps, so with 24
    // pictures the 25th call returns the first again.
    AVFrame* picture = pictures_[nextPicture_];
    nextPicture_ = (nextPicture_ + 1) % pictures_.size();
    return picture;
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
    // The free slot follows the filled run: head_ 6, count_ 3 and 8 slots give slot 1.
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
        // Cleared while still locked and before head_ moves, so the putter can never be handed
        // this slot while it still holds the last piece.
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
