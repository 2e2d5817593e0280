/*
 * Covers the engine's lifetime, clocks and window-thread requests. Open starts the read thread,
 * waits for its open result and then starts the refresh thread; Close raises the abort flag, joins
 * both and frees the pictures. The audio clock is corrected by the callback's unplayed bytes, the
 * video clock is drift plus a steady clock, and TogglePause and Seek pass their requests to the
 * threads through atomics and the host's seek-done and frame-shown events.
 */
#include "components/player/PlaybackEngine.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "components/player/WaitPumping.h"
#include "components/player/WaveformDisplay.h"
#include "media/BitmapConverter.h"
#include "media/FFLogger.h"
#include "platform/ManualResetEvent.h"

namespace vek {

TPlaybackEngine::TPlaybackEngine(TPlaybackHost& host, const TPlaybackSettings& settings)
    : host_(host), settings_(settings), sampleArray_(SampleArraySize), traceSamples_(SampleArraySize)
{
}

TPlaybackEngine::~TPlaybackEngine() { Close(); }

// Monotonic seconds; only differences and drift-corrected sums are used.
double TPlaybackEngine::Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TPlaybackEngine::Log(int level, const std::string& text)
{
    FFLogger().Log(host_.LogSender(), static_cast<TLogLevel>(level), text);
}

bool TPlaybackEngine::Open(const std::string& fileName, bool paused)
{
    // Set before the read thread is created, so that thread sees both from its start.
    if (paused) {
        paused_ = true;
        framesBeforePause_ = 1;
    }
    fileName_ = fileName;
    try {
        readThread_ = std::thread(&TPlaybackEngine::ReadThread, this);
    } catch (const std::system_error&) {
        host_.SetLastErrMsg("SDL_CreateThread() failed.");
        return false;
    }
    WaitPumping([this] { return openResult_ != 0; }, -1);
    if (openResult_ == 1) {
        // An audio-only file with display enabled shows the waveform instead.
        if (!HasVideo() && !settings_.DisableDisplay) {
            showAudio_ = true;
        }
        try {
            refreshThread_ = std::thread(&TPlaybackEngine::RefreshThread, this);
        } catch (const std::system_error&) {
            host_.SetLastErrMsg("SDL_CreateThread() failed.");
            // Close joins the read thread already running, so nothing keeps running after this
            // failure.
            Close();
            return false;
        }
        return true;
    }
    // The read thread has cleaned up after itself.
    readThread_.join();
    return false;
}

void TPlaybackEngine::Close()
{
    // Concurrent Close calls are serialized; a repeat finds no joinable threads and only frees
    // empty overlays again.
    std::lock_guard closing(closeMutex_);
    abortRequest_ = true;
    if (readThread_.joinable()) {
        readThread_.join();
    }
    if (refreshThread_.joinable()) {
        refreshThread_.join();
    }
    // Each overlay is freed under its own lock so a reader such as ShownPictureToBitmap never sees
    // it half freed.
    for (TPictureSlot& slot : pictq_.Slots) {
        std::lock_guard lock(slot.Overlay.Lock());
        slot.Overlay.Free();
    }
    {
        std::lock_guard lock(pictq_.Mutex);
        pictq_.Count = 0;
        // A ShownIndex of -1 makes ShownPictureToBitmap report that no picture was shown.
        pictq_.ShownIndex = -1;
    }
    waveform_.Free();
}

double TPlaybackEngine::AudioClock()
{
    std::lock_guard lock(audioMutex_);
    double clock = audioClock_;
    // 16-bit samples: 2 bytes per channel per sample. Example: stereo at 44100 gives 176400
    // bytes/s, so 35280 unplayed bytes put the clock 0.2 s behind audioClock_.
    const int bytesPerSecond = 2 * audioChannels_ * audioRate_;
    // Filler is not decoded sound, so nothing is subtracted for it; a zero rate would divide by
    // zero.
    if (bytesPerSecond > 0 && !audioBufSilent_) {
        clock -= static_cast<double>(audioBufSize_ - audioBufIndex_) / bytesPerSecond;
    }
    return clock;
}

std::int64_t TPlaybackEngine::AudioBytesPlayed()
{
    std::lock_guard lock(audioMutex_);
    return audioBytesPlayed_;
}

double TPlaybackEngine::VideoClock()
{
    if (paused_) {
        // Paused: the time of the picture on screen; shown: drift plus now; before any picture:
        // the start time in seconds.
        return currentPictureTime_;
    }
    if (pictureShown_) {
        return drift_ + Now();
    }
    return static_cast<double>(startTime_) / 1e6;
}

double TPlaybackEngine::PictureClock()
{
    const double clock = VideoClock();
    if (paused_ || !pictureShown_) {
        return clock;
    }
    std::lock_guard lock(pictq_.Mutex);
    if (pictq_.Count > 0) {
        // Capped at the next queued picture's time, e.g. a clock of 10.30 with the next picture at
        // 10.24 gives 10.24.
        return std::min(clock, pictq_.Slots[pictq_.ReadIndex].Time);
    }
    // The clock is read before the picture it was moved for: that one bounds it.
    const double predicted = videoClock_;
    // pictureInFlight_ is +inf when no picture is in flight, so the minimum then ignores it.
    return std::min({clock, predicted, pictureInFlight_.load()});
}

bool TPlaybackEngine::EndOfData()
{
    if (!eof_) {
        return false;
    }
    if (!HasVideo()) {
        return true;
    }
    // The packet queues run dry before the decoder and the display queue do.
    std::lock_guard lock(pictq_.Mutex);
    // With video, end also needs the decoder drained and the display queue empty.
    return videoDrained_ && pictq_.Count == 0;
}

double TPlaybackEngine::MasterClock() { return HasAudio() ? AudioClock() : VideoClock(); }

void TPlaybackEngine::TogglePause()
{
    // A pending seek gets up to 250 to finish; after that the event is set so later waits on it
    // pass.
    if (!host_.SeekDone().WaitFor(250)) {
        host_.SeekDone().SetEvent();
    }
    if (paused_) {
        std::lock_guard lock(pictq_.Mutex);
        const double now = Now();
        // The frame timer moves by the time lost while paused: e.g. picture at 5.0 and now plus
        // drift at 8.0 add 3.0.
        frameTimer_ += now + drift_ - currentPictureTime_;
        // Inputs that cannot pause went on playing: their clock jumps to where they are now.
        if (readPauseResult_ != AVERROR(ENOSYS)) {
            currentPictureTime_ = drift_ + now;
        }
        // Re-anchors drift so VideoClock resumes from currentPictureTime_.
        drift_ = currentPictureTime_ - now;
        paused_ = false;
    } else {
        // Pausing with video waits up to 250 for a shown frame, then sets the event so later waits
        // on it pass.
        if (HasVideo() && !host_.FrameShown().WaitFor(250)) {
            host_.FrameShown().SetEvent();
        }
        paused_ = true;
    }
}

void TPlaybackEngine::Seek(int flags, bool wait, std::int64_t relative, std::int64_t target)
{
    // A request made while one is pending is dropped.
    if (seekReq_) {
        return;
    }
    host_.SetSeeking(true);
    pausedWhenSeekRequested_ = paused_.load();
    seekTarget_ = target;
    seekRel_ = relative;
    seekFlags_ = flags & 15;
    host_.SeekDone().ResetEvent();
    // Raised after the target, offset and flags are stored, so the read thread sees all of them
    // once it sees the request.
    seekReq_ = true;
    if (!wait) {
        return;
    }
    // Waits for the seek, then with video for a shown frame; abort ends either wait.
    WaitPumping([this] { return abortRequest_ || host_.SeekDone().IsSet(); }, -1);
    if (HasVideo()) {
        WaitPumping([this] { return abortRequest_ || host_.FrameShown().IsSet(); }, -1);
    }
}

int TPlaybackEngine::ShownPictureToBitmap(TBitmapConverter& converter, double& time)
{
    int slot = -1;
    {
        std::lock_guard lock(pictq_.Mutex);
        // The slot index and time are read under the queue mutex; the pixels are read under the
        // overlay's own lock.
        slot = pictq_.ShownIndex;
        if (slot < 0) {
            return -1;
        }
        time = pictq_.Slots[slot].Time;
    }
    TOverlay& overlay = pictq_.Slots[slot].Overlay;
    std::lock_guard lock(overlay.Lock());
    if (overlay.Empty()) {
        return 0;
    }
    const std::uint8_t* data[4] = {overlay.Planes[0], overlay.Planes[1], overlay.Planes[2], nullptr};
    const int linesize[4] = {overlay.Pitches[0], overlay.Pitches[1], overlay.Pitches[2], 0};
    return PictureToBitmap(converter, data, linesize, AV_PIX_FMT_YUV420P, overlay.Height, overlay.Width) ? 1 : 0;
}

} // namespace vek
