/*
 * Drives the player's lifetime around a TPlaybackEngine that is shared under playbackMutex_. Open
 * resets the state, forces the SDL drivers by hint, starts SDL audio, creates the event thread and
 * opens the engine, then starts the event and play threads. Close posts peQuit to the play loop;
 * when asked to wait, it waits until the play thread signals playThreadDone_, and it closes the
 * engine itself if that thread seems stuck. Every other call reads the engine through Playback()
 * and either calls it directly or posts an event, doing nothing when no file is open.
 */
#include "components/player/CustomPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "components/player/DisplaySurface.h"
#include "components/player/EventThread.h"
#include "components/player/PlayThread.h"
#include "components/player/PlaybackEngine.h"
#include "components/player/PlayerHost.h"
#include "components/player/SDLAudioSession.h"
#include "components/player/WaitPumping.h"
#include "media/BitmapConverter.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

namespace {

const char* AudioDriverName(TAudioDriver driver)
{
    // Only the two named drivers map to a name; any other value, adDefault included, gives
    // nullptr, which clears the hint.
    switch (driver) {
    case adDirectSound:
        return "dsound";
    case adWaveOut:
        return "waveout";
    default:
        return nullptr;
    }
}

const char* VideoDriverName(TVideoDriver driver)
{
    switch (driver) {
    case vdDirectDraw:
        return "directx";
    case vdGDI:
        return "windib";
    default:
        return nullptr;
    }
}

// Hints rather than the environment: other threads may be reading the environment.
void ForceDriver(const char* hint, const char* name)
{
    if (name) {
        // SDL_HINT_OVERRIDE places the hint above an environment setting of the same name.
        ff::SDL_SetHintWithPriority(hint, name, SDL_HINT_OVERRIDE);
    } else {
        // Resetting lets SDL choose its own driver again after an earlier open forced one.
        ff::SDL_ResetHint(hint);
    }
}

} // namespace

TCustomPlayer::TCustomPlayer()
    : host_(std::make_unique<TPlayerHost>(*this)), lastReportedPosition_(AV_NOPTS_VALUE)
{
}

TCustomPlayer::~TCustomPlayer()
{
    // No handler runs once destruction has begun; the threads still end normally.
    eventsEnabled_ = false;
    // This is a waiting close, so the play thread has ended and the threads are joined before the
    // members they use are destroyed.
    Close(true);
}

std::shared_ptr<TPlaybackEngine> TCustomPlayer::Playback() const
{
    std::lock_guard lock(playbackMutex_);
    // A shared copy is returned, so the caller keeps the engine alive even if ClosePlayback clears
    // playback_ in the meantime.
    return playback_;
}

void TCustomPlayer::SetAspectRatio(double value)
{
    // The value is stored even when no file is open; a relayout is posted only while an engine
    // exists.
    aspectRatio_ = value;
    if (Playback()) {
        playEvents_.Post({peRelayout});
    }
}

// Out-of-range volumes are clamped: -5 becomes 0, and anything above MaxAudioVolume becomes
// MaxAudioVolume.
void TCustomPlayer::SetAudioVolume(TAudioVolume value) { audioVolume_ = std::clamp(value, 0, MaxAudioVolume); }

bool TCustomPlayer::LoadAVLib(const std::string& folder)
{
    TFFmpegLoader& loader = FFmpegLoader();
    loader.SetLibraryPath(folder);
    if (!loader.Load(PlayerLibSet)) {
        // The loader's error is kept for LastErrMsg.
        lastErrMsg_ = loader.LastError();
        return false;
    }
    return true;
}

bool TCustomPlayer::AVLibLoaded() const { return FFmpegLoader().Loaded(PlayerLibSet); }

bool TCustomPlayer::Open(const std::string& FileName, TDisplaySurface* Screen, bool Paused)
{
    if (!AVLibLoaded()) {
        lastErrMsg_ = "libav or libsdl not loaded.";
        return false;
    }
    // Any file still open is closed, and its threads are waited for, before any new state is set.
    Close(true);
    // The calling thread is the window thread from here on when nobody claimed it before.
    MainThreadDispatcher().IsMainThread();

    ForceDriver(SDL_HINT_AUDIODRIVER, AudioDriverName(AudioDriver));
    ForceDriver(SDL_HINT_VIDEODRIVER, VideoDriverName(VideoDriver));
    if (!StartSDLAudio()) {
        char text[512];
        std::snprintf(text, sizeof text, "Could not initialize SDL with ScreenHandle(%u): %s",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(Screen)), ff::SDL_GetError());
        lastErrMsg_ = text;
        ReleaseIdleSDL();
        return false;
    }
    const char* audioDriver = ff::SDL_GetCurrentAudioDriver();
    FFLogger().LogFmt(this, llDebug, "using audio driver: %s\n", audioDriver ? audioDriver : "none");
    FFLogger().LogFmt(this, llDebug, "using video driver: %s\n", Screen ? "display surface" : "none");

    if (DisableDisplay) {
        // DisableDisplay implies DisableVideo, and the property itself is changed, so it stays set
        // for later opens.
        DisableVideo = true;
    }
    TPlaybackSettings settings;
    settings.DisableAudio = DisableAudio;
    settings.DisableVideo = DisableVideo;
    settings.DisableDisplay = DisableDisplay;
    settings.FrameWidth = FrameWidth;
    settings.FrameHeight = FrameHeight;

    screen_ = Screen;
    // Events left from a previous file are dropped, and both events start signaled so that no
    // waiter blocks before the first seek or frame.
    playEvents_.Clear();
    seekDone_.SetEvent();
    frameShown_.SetEvent();
    seeking_ = false;
    currentPosition_ = 0;
    lastReportedPosition_ = AV_NOPTS_VALUE;
    // The engine's threads use the hook converter from the start.
    snapshotConverter_.reset();
    hookConverter_.reset();
    // Reports may come before the event thread runs; they wait in its queue. The play
    // state is set here, before the engine starts, so that an open with Paused ends in
    // psPause.
    eventThread_ = std::make_unique<TEventThread>(*this);
    SetState(psPlay);

    auto engine = std::make_shared<TPlaybackEngine>(*host_, settings);
    if (!engine->Open(FileName, Paused)) {
        // Everything set up above is undone, and the state goes straight to psStop without going
        // through SetState.
        engine.reset();
        eventThread_.reset();
        screen_ = nullptr;
        playState_ = psStop;
        StopSDLAudio();
        return false;
    }
    {
        std::lock_guard lock(playbackMutex_);
        // The engine is published only after a successful open, so Playback() never hands out an
        // engine that failed to open.
        playback_ = engine;
    }
    fileName_ = FileName;
    FileOpenNotification(*engine);
    // Close(true) waits for this event while playThread_ exists, so it is reset before the play
    // thread is created.
    playThreadDone_.ResetEvent();
    eventThread_->Start();
    playThread_ = std::make_unique<TPlayThread>(*this);
    playThread_->Start();
    return true;
}

void TCustomPlayer::ClosePlayback()
{
    std::shared_ptr<TPlaybackEngine> playback;
    {
        std::lock_guard lock(playbackMutex_);
        // Moving the engine out under the lock clears playback_ at once, so other callers see no
        // engine while the close runs outside the lock.
        playback = std::move(playback_);
    }
    if (playback) {
        playback->Close();
    }
}

void TCustomPlayer::Close(bool Wait)
{
    if (const std::shared_ptr<TPlaybackEngine> playback = Playback()) {
        if (playback->Paused()) {
            playback->TogglePause();
        }
        playEvents_.Post({peQuit});
    }
    if (!Wait) {
        return;
    }
    int slices = 0;
    // Each round waits up to 100 ms for the play thread to signal that it is done.
    while (playThread_ && !WaitEventPumping(playThreadDone_, 100)) {
        ++slices;
        const std::shared_ptr<TPlaybackEngine> playback = Playback();
        // The player lock must be free within 100 ms before anything is forced. More than 10
        // rounds while the engine is inside a read, or more than 20 rounds otherwise, closes the
        // engine from here.
        if (playback && playerLock_.try_lock_for(std::chrono::milliseconds(100))) {
            // The play thread is stuck (in a read that does not return, say): close here.
            if ((slices > 10 && playback->InsideRead()) || slices > 20) {
                ClosePlayback();
            }
            playEvents_.Post({peQuit});
            playerLock_.unlock();
        }
    }
    JoinThreads();
}

void TCustomPlayer::JoinThreads()
{
    if (playThread_) {
        playThread_->Join();
        playThread_.reset();
    }
    if (eventThread_ && eventThread_->Started()) {
        // An event thread that ran is kept so it can be waited for below; one that never started
        // is simply destroyed.
        retiredEventThreads_.push_back(std::move(eventThread_));
    }
    eventThread_.reset();
    // Inside one of this player's handlers the thread that called it cannot end yet: it is
    // joined later.
    if (InsideHandler()) {
        return;
    }
    for (const std::unique_ptr<TEventThread>& thread : retiredEventThreads_) {
        // Its last report (the stop state) may wait for the window thread.
        WaitPumping([&thread] { return thread->Done(); }, -1);
    }
    retiredEventThreads_.clear();
}

void TCustomPlayer::Pause()
{
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    // Pause and Resume act only when the engine's paused state differs, so repeated calls report
    // no extra state.
    if (playback && !playback->Paused()) {
        playback->TogglePause();
        SetState(psPause);
    }
}

void TCustomPlayer::Resume()
{
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    if (playback && playback->Paused()) {
        playback->TogglePause();
        SetState(psResume);
    }
}

void TCustomPlayer::Seek(int Flags, bool Wait, std::int64_t Position)
{
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    if (!playback) {
        return;
    }
    std::int64_t target = Position;
    // Time seeks are clamped to the duration and shifted by the start time, while byte seeks go as
    // given. For example, duration 100, start time 20 and Position 150 give target 120.
    if (!(Flags & AVSEEK_FLAG_BYTE)) {
        if (playback->Duration() > 0 && target > playback->Duration()) {
            target = playback->Duration();
        }
        target += playback->StartTime();
    }
    // The third argument is 1 for a seek to or before the start, and 0 otherwise.
    playback->Seek(Flags, Wait, Position <= 0 ? 1 : 0, target);
}

void TCustomPlayer::SeekRelative(int Flags, bool Wait, double Seconds)
{
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    if (!playback) {
        return;
    }
    std::int64_t amount;
    std::int64_t target;
    if (Flags & AVSEEK_FLAG_BYTE) {
        // Without a known bit rate, 180000 bytes per second is assumed, so 2 seconds become 360000
        // bytes.
        const double bytesPerSecond = playback->BitRate() > 0 ? playback->BitRate() / 8.0 : 180000.0;
        amount = static_cast<std::int64_t>(Seconds * bytesPerSecond);
        target = playback->InputPosition() + amount;
    } else {
        amount = static_cast<std::int64_t>(Seconds * 1e6);
        // Time seeks start from the master clock, in seconds, scaled to microseconds: clock 5.0
        // and Seconds -2 give amount -2000000 and target 3000000.
        target = static_cast<std::int64_t>((playback->MasterClock() + Seconds) * 1e6);
    }
    playback->Seek(Flags, Wait, amount, target);
}

bool TCustomPlayer::PausedOrClosed() const
{
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    // No open engine counts as paused.
    return !playback || playback->Paused();
}

void TCustomPlayer::ScreenResized(int width, int height)
{
    if (Playback()) {
        playEvents_.Post({peResize, width, height});
    }
}

void TCustomPlayer::ScreenExposed()
{
    if (Playback()) {
        playEvents_.Post({peExpose});
    }
}

} // namespace vek
