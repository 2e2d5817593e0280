// The video thread: decodes pictures, drops some when the display runs late, and queues the
// rest with the time at which each is to be shown.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "components/player/PlaybackEngine.h"
#include "media/LogLevel.h"
#include "platform/ManualResetEvent.h"

namespace vek {

namespace {

// "No time yet" for the last frame time: any difference to it is out of range.
constexpr double NoFrameTime = -1e300;

} // namespace

void TPlaybackEngine::VideoThread()
{
    TFramePtr frame(ff::av_frame_alloc());
    TPacketPtr packet(ff::av_packet_alloc());
    if (!frame || !packet) {
        return;
    }
    // Set once the end-of-stream drain has been sent, so that it is sent only once; a flush clears
    // it.
    bool drained = false;
    for (;;) {
        // Sleeps while paused unless the thread is aborting, a seek came in while paused, or
        // frames are still being stepped through (framesBeforePause_ nonzero).
        while (paused_ && !abortRequest_ && !pausedWhenSeekRequested_ && framesBeforePause_ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        double pts = 0;
        const int got = GetVideoFrame(frame.get(), packet.get(), pts, drained);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;
        }
        // The first picture after a seek's flush ends the skip state and the paused-seek wake-up.
        if (skipAfterSeek_ && flushSeen_) {
            skipAfterSeek_ = false;
            pausedWhenSeekRequested_ = false;
        }
        // The chosen timestamp is in stream time-base units and is converted to seconds here.
        const double time = pts * av_q2d(videoSt_->time_base);
        const int rc = OutputPicture(frame.get(), time, frame->pkt_pos);
        ff::av_frame_unref(frame.get());
        if (rc < 0) {
            break;
        }
        host_.FrameShown().SetEvent();
        endReported_ = false;
        if (!seekReq_) {
            host_.SetSeeking(false);
        }
        // Stepping: starting at 1, the first shown picture raises the count to 2 and the next one
        // sets it back to 0 and pauses, so two pictures appear.
        const int before = framesBeforePause_;
        if (before > 0) {
            if (before >= 2) {
                framesBeforePause_ = 0;
                host_.SetState(psPause);
            } else {
                framesBeforePause_ = before + 1;
            }
        }
    }
}

// Clears the decoder, waits until the display has taken every queued picture, then resets timing
// so the next picture is timed from now.
void TPlaybackEngine::FlushVideo()
{
    ff::avcodec_flush_buffers(videoCtx_);
    {
        std::unique_lock lock(pictq_.Mutex);
        // A TargetTime of 0 makes each queued picture due at once, so the wait below ends quickly.
        for (TPictureSlot& slot : pictq_.Slots) {
            slot.TargetTime = 0;
        }
        pictq_.Cond.wait(lock, [this] { return pictq_.Count == 0 || abortRequest_; });
        currentPos_ = -1;
        frameTimer_ = Now();
        // Any delay measured from NoFrameTime falls outside the accepted range, so the first
        // picture after a flush uses lastDelay_, 0, and is shown at once.
        lastFrameTime_ = NoFrameTime;
        lastDelay_ = 0;
    }
    // The minimum value means the first timestamps after a flush are never counted as out of
    // order.
    lastPts_ = std::numeric_limits<std::int64_t>::min();
    lastDts_ = std::numeric_limits<std::int64_t>::min();
    skipRatio_ = 1.0f;
    skipCounter_ = 0;
    flushSeen_ = true;
}

// Returns 1 with a picture and its raw timestamp, 0 never, or -1 when the queue ends.
int TPlaybackEngine::GetVideoFrame(AVFrame* frame, AVPacket* packet, double& pts, bool& drained)
{
    for (;;) {
        const int rc = ff::avcodec_receive_frame(videoCtx_, frame);
        if (rc >= 0) {
            const std::int64_t framePts = frame->pts;
            const std::int64_t frameDts = frame->pkt_dts;
            // Counts timestamps that fail to increase; pts is used unless it has failed more often
            // than dts or dts is missing. E.g. faultyPts_ 3 and faultyDts_ 1 choose dts, and a tie
            // also chooses dts.
            if (frameDts != AV_NOPTS_VALUE) {
                faultyDts_ += frameDts <= lastDts_;
                lastDts_ = frameDts;
            }
            if (framePts != AV_NOPTS_VALUE) {
                faultyPts_ += framePts <= lastPts_;
                lastPts_ = framePts;
            }
            if ((faultyPts_ < faultyDts_ || frameDts == AV_NOPTS_VALUE) && framePts != AV_NOPTS_VALUE) {
                pts = static_cast<double>(framePts);
            } else if (frameDts != AV_NOPTS_VALUE) {
                pts = static_cast<double>(frameDts);
            } else {
                pts = 0;
            }
            // Each decoded picture adds 1 to the counter and is returned once the counter reaches
            // skipRatio_; with a ratio of 1 the counter goes 0, then 1, and the picture is
            // returned with the counter back at 0.
            skipCounter_ += 1.0f;
            const float ratio = skipRatio_;
            if (skipCounter_ >= ratio) {
                skipCounter_ -= std::max(1.0f, ratio);
                return 1;
            }
            ff::av_frame_unref(frame);
            continue;
        }
        // After the drain the decoder keeps reporting EOF; the queue is still read so that a flush
        // or an abort can arrive.
        if (rc == AVERROR_EOF && drained) {
            videoDrained_ = true;
        }

        TPacketQueue::TEntryKind kind = TPacketQueue::ekPacket;
        if (videoq_.Get(packet, &kind, true) < 0) {
            return -1;
        }
        // A flush also clears the drain state, so decoding after a seek starts over.
        if (kind == TPacketQueue::ekFlush) {
            FlushVideo();
            drained = false;
            videoDrained_ = false;
            continue;
        }
        // A packet without data marks the end of the stream: the drain is sent once, and the
        // position is reported unless the end has already been reported.
        if (!packet->data) {
            // End of stream: the decoder gives up the pictures it still holds.
            if (!drained) {
                ff::avcodec_send_packet(videoCtx_, nullptr);
                drained = true;
            }
            if (!endReported_) {
                host_.ReportPosition(*this);
            }
            continue;
        }
        // A packet the decoder rejects is skipped, as a damaged one would be.
        ff::avcodec_send_packet(videoCtx_, packet);
        ff::av_packet_unref(packet);
    }
}

// Returns -1 only on abort; an unsupported format or failed allocation drops the picture and
// returns 0.
int TPlaybackEngine::OutputPicture(AVFrame* frame, double time, std::int64_t pos)
{
    // A time of 0 counts as missing, and the predicted videoClock_ is used instead.
    if (time == 0) {
        time = videoClock_;
    }
    // Announced before the clock moves past it: the position never runs ahead of it.
    pictureInFlight_ = time;
    // Predicts the next picture's time: with frameDuration_ 0.04 and repeat_pict 1, this adds 0.06
    // s.
    videoClock_ = time + frameDuration_ * (1.0 + frame->repeat_pict * 0.5);

    std::unique_lock lock(pictq_.Mutex);
    // A full queue with no refresh pending lowers skipRatio_ to 0.95.
    if (pictq_.Count >= TPictureQueue::Capacity && !refreshPending_) {
        skipRatio_ = std::max(0.95f, skipRatio_ * 0.95f);
    }
    pictq_.Cond.wait(lock, [this] { return pictq_.Count < TPictureQueue::Capacity || abortRequest_; });
    if (abortRequest_) {
        pictureInFlight_ = HUGE_VAL;
        return -1;
    }
    // The lock is released while scaling so that the display can read other slots; this slot stays
    // hidden until Count rises.
    const int index = pictq_.WriteIndex;
    lock.unlock();

    TPictureSlot& slot = pictq_.Slots[index];
    {
        std::lock_guard overlayLock(slot.Overlay.Lock());
        const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
        // The scaler aborts the process on formats it cannot read instead of failing.
        if (ff::sws_isSupportedInput(format) <= 0 || !slot.Overlay.Allocate(frame->width, frame->height)) {
            pictureInFlight_ = HUGE_VAL;
            return 0;
        }
        // The cached context is handed over and the result taken back, since sws_getCachedContext
        // may free the old context and return a new one.
        toOverlay_.reset(ff::sws_getCachedContext(toOverlay_.release(), frame->width, frame->height, format,
                                                  frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                                  nullptr, nullptr, nullptr));
        if (!toOverlay_) {
            pictureInFlight_ = HUGE_VAL;
            return 0;
        }
        ff::sws_scale(toOverlay_.get(), frame->data, frame->linesize, 0, frame->height, slot.Overlay.Planes,
                      slot.Overlay.Pitches);
        // The hook gets the picture time in microseconds, relative to startTime_.
        if (host_.HookActive()) {
            host_.HookPicture(*frame, std::llround(time * 1e6) - startTime_, slot.Overlay);
        }
    }

    lock.lock();
    slot.Time = time;
    slot.Pos = pos;
    const AVRational sar = frame->sample_aspect_ratio;
    // An unknown or invalid sample aspect is stored as 0.
    slot.SampleAspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 0;
    pictq_.WriteIndex = (index + 1) % TPictureQueue::Capacity;
    slot.TargetTime = ComputeTargetTime(time);
    ++pictq_.Count;
    // HUGE_VAL clears the in-flight marker once the picture is queued.
    pictureInFlight_ = HUGE_VAL;
    return 0;
}

double TPlaybackEngine::ComputeTargetTime(double frameTime)
{
    double delay = frameTime - lastFrameTime_;
    if (delay <= 0 || delay >= 10) {
        delay = lastDelay_;
    } else {
        lastDelay_ = delay;
    }
    lastFrameTime_ = frameTime;
    if (HasAudio()) {
        // Sound leads: a picture behind it is shown at once, one ahead waits twice as long.
        const double diff = VideoClock() - AudioClock();
        if (std::fabs(diff) < 10) {
            const double threshold = std::max(delay, 0.01);
            if (diff <= -threshold) {
                delay = 0;
            } else if (diff >= threshold) {
                delay = 2 * delay;
            }
        }
    }
    frameTimer_ += delay;
    return frameTimer_;
}

} // namespace vek
