/*
 * Declares the host that connects a playback engine to one TCustomPlayer; it overrides every
 * TPlaybackHost method and forwards each to that player.
 */
#pragma once
// The player as its playback engine sees it.
#include "components/player/PlaybackHost.h"

namespace vek {

class TCustomPlayer;

class TPlayerHost : public TPlaybackHost {
public:
    explicit TPlayerHost(TCustomPlayer& player) : player_(player) {}

    TObject* LogSender() override;
    void SetLastErrMsg(const std::string& text) override;
    void SetState(TPlayState state) override;
    void ReportPosition(TPlaybackEngine& engine) override;
    void PostPlayEvent(const TPlayLoopEvent& event) override;
    bool HookActive() override;
    void HookPicture(const AVFrame& picture, std::int64_t pts, TOverlay& overlay) override;
    TEvent& SeekDone() override;
    TEvent& FrameShown() override;
    void SetSeeking(bool seeking) override;
    void AttachProbe(AVFormatContext* context) override;
    void DetachProbe() override;
    TDisplaySurface* Surface() override;
    double AspectRatio() override;
    int AudioVolume() override;
    bool Mute() override;
    void GetScreenSize(int& width, int& height) override;
    void SetScreenSize(int width, int height) override;

private:
    // Held by reference and not owned, so the player must outlive this host; every override reads
    // or writes it.
    TCustomPlayer& player_;
};

} // namespace vek
