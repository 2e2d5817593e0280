#pragma once
// The player component: plays one media file onto a display surface that the application
// supplies, with sound through SDL, and reports the playing position and state.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/AVProbe.h"
#include "components/player/PlayLoopQueue.h"
#include "components/player/PlayerReportQueue.h"
#include "components/player/PlayerTypes.h"
#include "media/FFBaseComponent.h"
#include "platform/Bitmap.h"
#include "platform/ManualResetEvent.h"

struct AVFrame;

namespace vek {

struct TBitmapConverter;
class TOverlay;
class TDisplaySurface;
class TEventThread;
class TPlayThread;
class TPlaybackEngine;
class TPlayerHost;

class TCustomPlayer : public TFFBaseComponent {
public:
    TCustomPlayer();
    ~TCustomPlayer() override;

    // Published properties.
    std::string About;
    std::string Version() const { return "2.3"; }
    // > 0 that ratio; 0 the video's own; < 0 the shape of the picture area.
    double AspectRatio() const { return aspectRatio_; }
    void SetAspectRatio(double value);
    TAudioDriver AudioDriver = adDefault;
    TVideoDriver VideoDriver = vdDefault;
    TAudioVolume AudioVolume() const { return audioVolume_; }
    void SetAudioVolume(TAudioVolume value);
    bool Mute() const { return mute_; }
    void SetMute(bool value) { mute_ = value; }
    bool DisableAudio = false;
    bool DisableVideo = false;
    bool DisableDisplay = false;
    int FrameWidth = 0;
    int FrameHeight = 0;
    // The picture area; 0: the display surface's size.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenWidth(int value) { screenWidth_ = value; }
    void SetScreenHeight(int value) { screenHeight_ = value; }
    bool Hook = false;
    bool TriggerEventInMainThread = true;
    TFileOpenEvent OnFileOpen;
    THookEvent OnHook;
    TPositionEvent OnPosition;
    TPlayStateEvent OnState;

    // Public state.
    const std::string& FileName() const { return fileName_; }
    TDisplaySurface* Screen() const { return screen_; }
    const std::string& LastErrMsg() const { return lastErrMsg_; }
    TPlayState PlayState() const { return playState_; }
    TAVProbe& AVProbe() { return probe_; }
    std::int64_t CurrentPosition() const { return currentPosition_; }
    // AV_NOPTS_VALUE when nothing was reported.
    std::int64_t LastReportedPosition() const { return lastReportedPosition_; }
    bool Seeking() const { return seeking_; }
    // The playback of the open file; empty when closed.
    std::shared_ptr<TPlaybackEngine> Playback() const;

    bool LoadAVLib(const std::string& folder);
    bool AVLibLoaded() const;

    // Screen: where the pictures go (may be nullptr: decoded and timed, not shown); it must
    // stay valid until the file is closed with Close(true) or the player is destroyed.
    bool Open(const std::string& FileName, TDisplaySurface* Screen, bool Paused);
    void Close(bool Wait);
    void Pause();
    void Resume();
    // Flags: the format library's seek flags (1 backward, 2 bytes, 4 any frame).
    void Seek(int Flags, bool Wait, std::int64_t Position);
    void SeekRelative(int Flags, bool Wait, double Seconds);
    // The picture on screen (owned by the player; valid until the next call or file).
    TBitmap& CurrentFrame();
    TBitmap& CurrentFrame(std::int64_t& PTS);
    bool PausedOrClosed() const;

    // What the host window tells the player: its size changed; it needs repainting.
    void ScreenResized(int width, int height);
    void ScreenExposed();

private:
    friend class TPlayerHost;
    friend class TPlayThread;
    friend class TEventThread;

    void SetState(TPlayState state);
    void PostEvent(const TPlayerReport& event);
    void ReportPosition(TPlaybackEngine& engine);
    void HookPicture(const AVFrame& picture, std::int64_t pts, TOverlay& overlay);
    void FileOpenNotification(TPlaybackEngine& engine);
    // Runs fn on the window thread when TriggerEventInMainThread, else here.
    void Deliver(const std::function<void()>& fn);
    void DeliverEvent(const TPlayerReport& event);
    // Stream close under the player lock.
    void ClosePlayback();
    void JoinThreads();
    // Whether the calling thread is running one of this player's event handlers.
    bool InsideHandler() const;

    std::unique_ptr<TPlayerHost> host_;
    std::string fileName_;
    TDisplaySurface* screen_ = nullptr;
    std::string lastErrMsg_;
    TAVProbe probe_;

    std::atomic<double> aspectRatio_{0};
    std::atomic<int> audioVolume_{128};
    std::atomic<bool> mute_{false};
    std::atomic<int> screenWidth_{0};
    std::atomic<int> screenHeight_{0};
    std::atomic<TPlayState> playState_{psStop};
    std::atomic<std::int64_t> currentPosition_{0};
    std::atomic<std::int64_t> lastReportedPosition_;
    std::atomic<bool> seeking_{false};
    std::atomic<bool> eventsEnabled_{true};
    std::mutex positionMutex_;

    mutable std::mutex playbackMutex_;
    std::shared_ptr<TPlaybackEngine> playback_;
    std::timed_mutex playerLock_;
    TEvent seekDone_{true};
    TEvent frameShown_{true};
    TEvent playThreadDone_{true};
    TPlayLoopQueue playEvents_;
    std::unique_ptr<TEventThread> eventThread_;
    std::vector<std::unique_ptr<TEventThread>> retiredEventThreads_;
    std::unique_ptr<TPlayThread> playThread_;

    std::unique_ptr<TBitmapConverter> snapshotConverter_;
    std::unique_ptr<TBitmapConverter> hookConverter_;
};

// The class that is created; it publishes what its base holds.
class TVADareva : public TCustomPlayer {};

} // namespace vek
