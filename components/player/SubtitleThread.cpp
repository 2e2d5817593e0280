// The subtitle thread: decodes bitmap subtitles into the subpicture queue, their palettes
// already in the pictures' colour space.
#include <chrono>
#include <thread>

#include "components/player/PlaybackEngine.h"
#include "components/player/SubtitleBlend.h"

namespace vek {

void TPlaybackEngine::SubtitleThread()
{
    TPacketPtr packet(ff::av_packet_alloc());
    if (!packet) {
        return;
    }
    for (;;) {
        // Idles while paused, unless the thread is aborting or a seek came in while paused.
        while (paused_ && !abortRequest_ && !pausedWhenSeekRequested_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        TPacketQueue::TEntryKind kind = TPacketQueue::ekPacket;
        // A negative result from the queue ends the thread.
        if (subtitleq_.Get(packet.get(), &kind, true) < 0) {
            break;
        }
        // A flush entry clears the decoder, so subtitles from before a seek are not carried over.
        if (kind == TPacketQueue::ekFlush) {
            ff::avcodec_flush_buffers(subtitleCtx_);
            continue;
        }
        {
            std::unique_lock lock(subpq_.Mutex);
            // Waits for a free slot before decoding, so a decoded subtitle always has a slot; an
            // abort also ends the wait.
            subpq_.Cond.wait(lock, [this] { return subpq_.Count < TSubpictureQueue::Capacity || abortRequest_; });
            if (abortRequest_) {
                break;
            }
        }
        // The pts is converted to seconds using the stream time base; a packet without one gets 0.
        const double pts = packet->pts != AV_NOPTS_VALUE ? packet->pts * av_q2d(subtitleSt_->time_base) : 0;
        AVSubtitle sub{};
        int got = 0;
        // A packet without data is not decoded, so got stays 0 and the packet is skipped.
        if (packet->data) {
            ff::avcodec_decode_subtitle2(subtitleCtx_, &sub, &got, packet.get());
        }
        ff::av_packet_unref(packet.get());
        if (!got) {
            continue;
        }
        if (sub.format != 0) {
            // Only bitmap subtitles are shown.
            ff::avsubtitle_free(&sub);
            continue;
        }
        for (unsigned i = 0; i < sub.num_rects; ++i) {
            AVSubtitleRect* rect = sub.rects[i];
            if (rect->type == SUBTITLE_BITMAP && rect->data[1]) {
                // Palettes are converted once here because BlendSubtitleRect expects them already
                // in YUVA.
                PaletteToYUVA(reinterpret_cast<std::uint32_t*>(rect->data[1]), rect->nb_colors);
            }
        }
        std::lock_guard lock(subpq_.Mutex);
        TSubpicture& slot = subpq_.Slots[subpq_.WriteIndex];
        // Any subtitle still held by the target slot is released before the slot is overwritten.
        TSubpictureQueue::FreeSlot(slot);
        // The slot takes over the subtitle's allocations; FreeSlot releases them later.
        slot.Sub = sub;
        slot.Pts = pts;
        slot.Used = true;
        subpq_.WriteIndex = (subpq_.WriteIndex + 1) % TSubpictureQueue::Capacity;
        ++subpq_.Count;
    }
}

} // namespace vek
