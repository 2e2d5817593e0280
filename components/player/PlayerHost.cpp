/*
 * Adapts a TCustomPlayer to the engine's TPlaybackHost interface. Each method either forwards to a
 * player method or reads or writes one of the player's fields directly, and adds no locking of its
 * own. AttachProbe is the one method that catches exceptions.
 */
#include "components/player/PlayerHost.h"

#include <exception>

#include "components/player/CustomPlayer.h"

namespace vek {

TObject* TPlayerHost::LogSender() { return &player_; }
void TPlayerHost::SetLastErrMsg(const std::string& text) { player_.lastErrMsg_ = text; }
void TPlayerHost::SetState(TPlayState state) { player_.SetState(state); }
void TPlayerHost::ReportPosition(TPlaybackEngine& engine) { player_.ReportPosition(engine); }
void TPlayerHost::PostPlayEvent(const TPlayLoopEvent& event) { player_.playEvents_.Post(event); }
// True only when both the Hook switch and an OnHook handler are set.
bool TPlayerHost::HookActive() { return player_.Hook && player_.OnHook; }

void TPlayerHost::HookPicture(const AVFrame& picture, std::int64_t pts, TOverlay& overlay)
{
    player_.HookPicture(picture, pts, overlay);
}

TEvent& TPlayerHost::SeekDone() { return player_.seekDone_; }
TEvent& TPlayerHost::FrameShown() { return player_.frameShown_; }
void TPlayerHost::SetSeeking(bool seeking) { player_.seeking_ = seeking; }
void TPlayerHost::AttachProbe(AVFormatContext* context)
{
    // An exception from Attach is dropped, so the read thread carries on with the file it has
    // opened.
    try {
        player_.probe_.Attach(context);
    } catch (const std::exception&) {
        // Only a library check can fail here, and Open made it already.
    }
}

void TPlayerHost::DetachProbe() { player_.probe_.Close(); }
TDisplaySurface* TPlayerHost::Surface() { return player_.screen_; }
double TPlayerHost::AspectRatio() { return player_.aspectRatio_; }
int TPlayerHost::AudioVolume() { return player_.audioVolume_; }
bool TPlayerHost::Mute() { return player_.mute_; }

void TPlayerHost::GetScreenSize(int& width, int& height)
{
    width = player_.screenWidth_;
    height = player_.screenHeight_;
}

void TPlayerHost::SetScreenSize(int width, int height)
{
    player_.screenWidth_ = width;
    player_.screenHeight_ = height;
}

} // namespace vek
