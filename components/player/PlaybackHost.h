#pragma once
// What the playback engine needs from the player component that runs it.
#include <cstdint>
#include <string>

#include "components/player/PlayLoopQueue.h"
#include "components/player/PlayerTypes.h"

struct AVFormatContext;
struct AVFrame;

namespace vek {

class TDisplaySurface;
class TEvent;
class TOverlay;
class TPlaybackEngine;

class TPlaybackHost {
public:
    virtual ~TPlaybackHost() = default;

    // The sender of the engine's log lines.
    virtual TObject* LogSender() = 0;
    virtual void SetLastErrMsg(const std::string& text) = 0;
    virtual void SetState(TPlayState state) = 0;
    // After each displayed picture (and each refresh without video).
    virtual void ReportPosition(TPlaybackEngine& engine) = 0;
    virtual void PostPlayEvent(const TPlayLoopEvent& event) = 0;

    // Video thread: edit a picture that is about to be queued; overlay holds it already and
    // receives the edited picture. pts: µs from the file start.
    virtual bool HookActive() = 0;
    virtual void HookPicture(const AVFrame& picture, std::int64_t pts, TOverlay& overlay) = 0;

    virtual TEvent& SeekDone() = 0;
    virtual TEvent& FrameShown() = 0;
    virtual void SetSeeking(bool seeking) = 0;

    // Read thread: the probe follows the open file.
    virtual void AttachProbe(AVFormatContext* context) = 0;
    virtual void DetachProbe() = 0;

    virtual TDisplaySurface* Surface() = 0;
    virtual double AspectRatio() = 0;
    virtual int AudioVolume() = 0;
    virtual bool Mute() = 0;
    virtual void GetScreenSize(int& width, int& height) = 0;
    virtual void SetScreenSize(int width, int height) = 0;
};

} // namespace vek
