// The play thread's side of the engine: deciding which queued picture is due, showing it
// (or the waveform) on the display surface, and the refresh timer that drives it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "components/player/DisplaySurface.h"
#include "components/player/PlaybackEngine.h"
#include "components/player/SubtitleBlend.h"
#include "components/player/WaveformDisplay.h"

namespace vek {

// Loops until abortRequest_ is set, and posts peRefresh only when the exchange finds
// refreshPending_ false, so at most one refresh is outstanding at a time. It wakes every 5 ms, or
// every 20 ms while the waveform is shown.
void TPlaybackEngine::RefreshThread()
{
    while (!abortRequest_) {
        if (!refreshPending_.exchange(true)) {
            host_.PostPlayEvent({peRefresh});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(showAudio_ ? 20 : 5));
    }
}

// Shows the picture that is due and drops late ones. With advance false, the due picture is shown
// but stays queued, and an empty queue redraws the last picture shown. Audio-only files redraw the
// waveform instead.
void TPlaybackEngine::Refresh(bool advance)
{
    if (HasVideo()) {
        bool dropped = false;
        for (;;) {
            std::unique_lock lock(pictq_.Mutex);
            if (pictq_.Count == 0) {
                const int shown = pictq_.ShownIndex;
                lock.unlock();
                if (!advance && shown >= 0) {
                    DisplayPicture(shown);
                }
                break;
            }
            const double now = Now();
            const int index = pictq_.ReadIndex;
            TPictureSlot& vp = pictq_.Slots[index];
            if (now < vp.TargetTime) {
                // Nothing is due yet, so the call returns without a position report and the next
                // refresh tries again.
                return;
            }
            currentPictureTime_ = vp.Time;
            drift_ = vp.Time - now;
            currentPos_ = vp.Pos;
            pictureShown_ = true;
            // next is when the following picture is due. With only one picture queued, it is
            // estimated from the clock: TargetTime 10.0, Time 4.0 and videoClock_ 4.04 give 10.04.
            const double next = pictq_.Count > 1
                                    ? pictq_.Slots[(index + 1) % TPictureQueue::Capacity].TargetTime
                                    : vp.TargetTime + videoClock_ - vp.Time;
            // A picture that is already late becomes a drop candidate, except for live capture;
            // right after a seek, every picture is a candidate. skipRatio_ grows by 5% each time,
            // for example from 1.0 to 1.05.
            if ((now > next && !liveCapture_) || skipAfterSeek_) {
                skipRatio_ = skipRatio_ * 1.05f;
                // Unless skipAfterSeek_ is set, the only queued picture is kept unless it is more
                // than 0.5 s late.
                if (pictq_.Count > 1 || now > next + 0.5 || skipAfterSeek_) {
                    pictq_.ReadIndex = (index + 1) % TPictureQueue::Capacity;
                    --pictq_.Count;
                    // notify_all wakes any thread that is waiting on Cond for the queue to change.
                    pictq_.Cond.notify_all();
                    dropped = true;
                    continue;
                }
            }
            const double time = vp.Time;
            // The queue lock is released before drawing, so other users of the queue are not held
            // up while the picture is presented.
            lock.unlock();

            if (HasSubtitle()) {
                DropDueSubpictures(time);
            }
            DisplayPicture(index);
            // The read index moves only after drawing; with advance false, the picture stays first
            // in the queue.
            if (advance) {
                lock.lock();
                pictq_.ReadIndex = (index + 1) % TPictureQueue::Capacity;
                --pictq_.Count;
                pictq_.Cond.notify_all();
            }
            break;
        }
        // If any picture was dropped during this call, no position is reported, even when a later
        // picture was shown.
        if (!dropped) {
            host_.ReportPosition(*this);
        }
    } else if (HasAudio()) {
        Display();
        host_.ReportPosition(*this);
    }
}

void TPlaybackEngine::DropDueSubpictures(double pictureTime)
{
    std::lock_guard lock(subpq_.Mutex);
    // After a subtitle stream change, every queued subpicture is discarded once, without checking
    // times.
    if (subpq_.StreamChanged) {
        subpq_.Clear();
        subpq_.StreamChanged = false;
        return;
    }
    if (subpq_.Count == 0) {
        return;
    }
    const TSubpicture& sp = subpq_.Slots[subpq_.ReadIndex];
    const TSubpicture* sp2 =
        subpq_.Count > 1 ? &subpq_.Slots[(subpq_.ReadIndex + 1) % TSubpictureQueue::Capacity] : nullptr;
    // Pts is in seconds and the display times are in milliseconds. The first subpicture goes once
    // its end has passed or the next one has begun: Pts 10 with an end of 2000 ms goes for picture
    // times above 12. At most one subpicture is dropped per call.
    if (pictureTime > sp.Pts + sp.Sub.end_display_time / 1000.0 ||
        (sp2 && pictureTime > sp2->Pts + sp2->Sub.start_display_time / 1000.0)) {
        subpq_.DropFirst();
    }
}

void TPlaybackEngine::BlendDueSubpictures(TOverlay& overlay, double pictureTime)
{
    std::lock_guard lock(subpq_.Mutex);
    if (subpq_.Count == 0) {
        return;
    }
    const TSubpicture& sp = subpq_.Slots[subpq_.ReadIndex];
    // Only the first subpicture is blended, and only its start time is checked here.
    if (pictureTime < sp.Pts + sp.Sub.start_display_time / 1000.0) {
        return;
    }
    for (unsigned i = 0; i < sp.Sub.num_rects; ++i) {
        BlendSubtitleRect(overlay.Planes, overlay.Pitches, overlay.Width, overlay.Height, *sp.Sub.rects[i]);
    }
}

void TPlaybackEngine::OpenVideoMode(bool force)
{
    int w = 0;
    int h = 0;
    host_.GetScreenSize(w, h);
    // With no picture-area size, the video size is used, rounded up to even numbers, else 640x480:
    // a 721x405 video gives 722x406.
    if (w <= 0 || h <= 0) {
        if (videoWidth_ > 0 && videoHeight_ > 0) {
            w = (videoWidth_ + 1) & ~1;
            h = (videoHeight_ + 1) & ~1;
        } else {
            w = 640;
            h = 480;
        }
    }
    // Without force, an unchanged size keeps the current mode and the surface size recorded when
    // the mode first opened.
    if (!force && videoModeOpen_ && w == width_ && h == height_) {
        return;
    }
    xleft_ = 0;
    ytop_ = 0;
    width_ = w;
    height_ = h;
    if (!videoModeOpen_) {
        // Only later changes of the surface's size count as resizes of the host window.
        TDisplaySurface* surface = host_.Surface();
        if (surface && !surface->GetSize(surfaceWidth_, surfaceHeight_)) {
            // A surface that cannot report its size records 0x0, so the first real size that
            // PollSurfaceSize sees counts as a change.
            surfaceWidth_ = surfaceHeight_ = 0;
        }
    }
    videoModeOpen_ = true;
}

void TPlaybackEngine::PollSurfaceSize()
{
    TDisplaySurface* surface = host_.Surface();
    int w = 0;
    int h = 0;
    if (!surface || !surface->GetSize(w, h) || w <= 0 || h <= 0) {
        return;
    }
    if (w != surfaceWidth_ || h != surfaceHeight_) {
        surfaceWidth_ = w;
        surfaceHeight_ = h;
        // A change becomes the host's picture-area size as well as this engine's.
        host_.SetScreenSize(w, h);
        width_ = w;
        height_ = h;
    }
}

void TPlaybackEngine::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    host_.SetScreenSize(width, height);
    width_ = width;
    height_ = height;
    videoModeOpen_ = true;
    // While paused, the due picture is redrawn at once at the new size without being consumed.
    if (paused_) {
        Refresh(false);
    }
}

void TPlaybackEngine::Relayout()
{
    OpenVideoMode(true);
    Display();
}

void TPlaybackEngine::Display()
{
    if (!videoModeOpen_) {
        OpenVideoMode(false);
    }
    if (HasAudio() && showAudio_) {
        DisplayAudio();
        return;
    }
    int shown = -1;
    {
        std::lock_guard lock(pictq_.Mutex);
        shown = pictq_.ShownIndex;
    }
    if (shown >= 0) {
        DisplayPicture(shown);
    }
}

void TPlaybackEngine::DisplayPicture(int index)
{
    if (!videoModeOpen_) {
        OpenVideoMode(false);
    }
    PollSurfaceSize();
    TPictureSlot& slot = pictq_.Slots[index];
    double time = 0;
    double sampleAspect = 0;
    {
        std::lock_guard lock(pictq_.Mutex);
        // ShownIndex is what Display and an empty-queue refresh redraw later.
        pictq_.ShownIndex = index;
        time = slot.Time;
        sampleAspect = slot.SampleAspect;
    }
    TDisplaySurface* surface = host_.Surface();
    if (!surface) {
        return;
    }
    // The overlay's lock is held through blending and Present, so anyone else taking this lock
    // waits until the picture has been presented.
    std::lock_guard overlayLock(slot.Overlay.Lock());
    TOverlay& overlay = slot.Overlay;
    if (overlay.Empty() || width_ <= 0 || height_ <= 0) {
        return;
    }
    const double ratio = host_.AspectRatio();
    double aspect;
    // A positive ratio is used as given, a negative one uses the area's shape, and zero uses the
    // pixel aspect times the picture's shape: sample aspect 4/3 on 720x576 gives about 1.667.
    if (ratio > 0) {
        aspect = ratio;
    } else if (ratio < 0) {
        aspect = static_cast<double>(width_) / height_;
    } else {
        aspect = (sampleAspect > 0 ? sampleAspect : 1.0) * overlay.Width / overlay.Height;
    }
    if (HasSubtitle()) {
        BlendDueSubpictures(overlay, time);
    }
    // The picture first fills the height, with the width rounded down to even. If that is too
    // wide, it fills the width instead. In an 800x600 area at 16/9, w is 1066, which is more than
    // 800, so w becomes 800 and h becomes 450, centred with Top 75.
    int h = height_;
    int w = static_cast<int>(std::lrint(h * aspect)) & ~1;
    if (w > width_) {
        w = width_;
        h = static_cast<int>(std::lrint(w / aspect)) & ~1;
    }
    TDisplayFrame frame;
    for (int i = 0; i < 3; ++i) {
        frame.Planes[i] = overlay.Planes[i];
        frame.Pitches[i] = overlay.Pitches[i];
    }
    frame.Width = overlay.Width;
    frame.Height = overlay.Height;
    frame.AreaWidth = width_;
    frame.AreaHeight = height_;
    frame.Left = xleft_ + (width_ - w) / 2;
    frame.Top = ytop_ + (height_ - h) / 2;
    frame.DisplayWidth = w;
    frame.DisplayHeight = h;
    surface->Present(frame);
}

void TPlaybackEngine::DisplayAudio()
{
    PollSurfaceSize();
    TDisplaySurface* surface = host_.Surface();
    const int channels = audioChannels_;
    // Nothing is drawn with no surface or no channels, or when the waveform buffer cannot be sized
    // to the area.
    if (!surface || channels <= 0 || !waveform_.Allocate(width_, height_)) {
        return;
    }
    int start = lastTraceStart_;
    // While paused, the last copy is drawn again from the last start, so the waveform stands
    // still.
    if (!paused_) {
        {
            std::lock_guard lock(audioMutex_);
            // The sample now leaving the speaker: what is still buffered, less what SDL has
            // played since its last call.
            std::int64_t backlog = audioBufSilent_ ? 0 : (audioBufSize_ - audioBufIndex_) / (2 * channels);
            if (audioCallbackTime_ != 0) {
                const std::int64_t nowUs = std::llround(Now() * 1e6);
                // For example, 48000 Hz and 10 ms since the callback remove 480 samples from the
                // backlog.
                backlog -= static_cast<std::int64_t>(audioRate_) * (nowUs - audioCallbackTime_) / 1000000;
            }
            // Then 2*width_ is added and the result is kept at no less than width_, so the index
            // lies at least width_ frames behind sampleArrayIndex_.
            backlog += 2 * width_;
            backlog = std::max<std::int64_t>(backlog, width_);
            const std::int64_t index = sampleArrayIndex_ - backlog * channels;
            // The double modulo wraps a negative index into the ring: -10 in a ring of size N
            // becomes N-10.
            start = static_cast<int>(((index % SampleArraySize) + SampleArraySize) % SampleArraySize);
            // The ring is copied under audioMutex_, so the trigger search and the drawing below
            // work on a stable copy.
            traceSamples_ = sampleArray_;
        }
        start = WaveformTriggerStart(traceSamples_.data(), start, channels);
        lastTraceStart_ = start;
    }
    DrawWaveform(traceSamples_.data(), start, channels, waveform_);
    TDisplayFrame frame;
    for (int i = 0; i < 3; ++i) {
        frame.Planes[i] = waveform_.Planes[i];
        frame.Pitches[i] = waveform_.Pitches[i];
    }
    frame.Width = frame.AreaWidth = frame.DisplayWidth = waveform_.Width;
    frame.Height = frame.AreaHeight = frame.DisplayHeight = waveform_.Height;
    frame.Left = xleft_;
    frame.Top = ytop_;
    surface->Present(frame);
}

} // namespace vek
