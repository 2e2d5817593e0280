/*
 * Wraps one player component. The constructor turns its OnFileOpen, OnPosition and OnState
 * callbacks into Qt signals, and the other methods pass straight through to it. The requested
 * screen size is only stored and is applied inside OnFileOpen, so it has to be set before Open to
 * take effect for that file.
 */
#include "app/ui/bridge/TPlayerController.h"

#include "app/ui/bridge/BitmapImage.h"
#include "components/ConverterComponent.h"

namespace vek {

TPlayerController::TPlayerController(QObject* parent) : QObject(parent), player_(std::make_unique<TVADareva>())
{
    // Only when both requested sides are positive do they overwrite the screen size the callback
    // receives; otherwise the player keeps its own. For example, a 640x360 request gives a 640x360
    // screen whatever the frame size.
    player_->OnFileOpen = [this](TObject*, std::int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                                 int& screenHeight) {
        if (requestedWidth_ > 0 && requestedHeight_ > 0) {
            screenWidth = requestedWidth_;
            screenHeight = requestedHeight_;
        }
        emit fileOpened(duration, frameWidth, frameHeight);
    };
    player_->OnPosition = [this](TObject*, std::int64_t position) { emit positionChanged(position); };
    player_->OnState = [this](TObject*, TPlayState state) { emit stateChanged(static_cast<int>(state)); };
}

TPlayerController::~TPlayerController()
{
    // The file is closed, with waiting, before the player is destroyed, because the callbacks
    // capture this and must find a live object while the player's work winds down.
    player_->Close(true);
    player_.reset();
}

bool TPlayerController::LoadAVLib() { return player_->LoadAVLib(DefaultLibAVFolder()); }
bool TPlayerController::AVLibLoaded() const { return player_->AVLibLoaded(); }
std::string TPlayerController::LastErrMsg() const { return player_->LastErrMsg(); }

bool TPlayerController::Open(const std::string& fileName, TDisplaySurface* screen, bool paused)
{
    return player_->Open(fileName, screen, paused);
}

void TPlayerController::Close(bool wait) { player_->Close(wait); }
void TPlayerController::Pause() { player_->Pause(); }
void TPlayerController::Resume() { player_->Resume(); }
void TPlayerController::Seek(int flags, bool wait, qint64 position) { player_->Seek(flags, wait, position); }
bool TPlayerController::PausedOrClosed() const { return player_->PausedOrClosed(); }
// Open means the player holds a playback object, so a paused or ended file counts too.
bool TPlayerController::FileOpen() const { return player_->Playback() != nullptr; }
void TPlayerController::ScreenResized(int width, int height) { player_->ScreenResized(width, height); }
qint64 TPlayerController::CurrentPosition() const { return player_->CurrentPosition(); }
TPlayState TPlayerController::PlayState() const { return player_->PlayState(); }
void TPlayerController::SetAudioVolume(int volume) { player_->SetAudioVolume(volume); }
int TPlayerController::AudioVolume() const { return player_->AudioVolume(); }
void TPlayerController::SetMute(bool mute) { player_->SetMute(mute); }
bool TPlayerController::Mute() const { return player_->Mute(); }
TAVProbe& TPlayerController::Probe() { return player_->AVProbe(); }

QImage TPlayerController::CurrentFrame(qint64* pts)
{
    // time starts at -1, and *pts gets -1 if the player leaves the value unchanged.
    std::int64_t time = -1;
    const QImage picture = BitmapToImage(player_->CurrentFrame(time));
    if (pts) {
        *pts = time;
    }
    return picture;
}

void TPlayerController::SetHook(std::function<void(TBitmap&, qint64)> hook)
{
    // The flag follows the hook, so an empty function turns hooking off and clears OnHook instead
    // of wrapping an empty function.
    player_->Hook = static_cast<bool>(hook);
    if (hook) {
        player_->OnHook = [hook = std::move(hook)](TObject*, TBitmap& picture, std::int64_t pts) { hook(picture, pts); };
    } else {
        player_->OnHook = nullptr;
    }
}

void TPlayerController::SetAspectRatio(double ratio) { player_->SetAspectRatio(ratio); }

QSize TPlayerController::ScreenSize() const { return QSize(player_->ScreenWidth(), player_->ScreenHeight()); }

void TPlayerController::SetRequestedScreenSize(const QSize& size)
{
    // Kept in atomics and read only when a file opens. A side of 0 or -1, as in an empty QSize,
    // fails the positive check there and leaves the player's size.
    requestedWidth_ = size.width();
    requestedHeight_ = size.height();
}

} // namespace vek
