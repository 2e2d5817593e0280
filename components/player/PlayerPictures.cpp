// Pictures leaving the player: snapshots of the picture on screen, and the hook that lets
// the application draw on every picture before it is shown.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "components/player/Overlay.h"
#include "components/player/PlaybackEngine.h"
#include "components/player/CustomPlayer.h"
#include "media/BitmapConverter.h"
#include "media/FFLogger.h"

namespace vek {

// A snapshot without its time: the PTS is thrown away.
TBitmap& TCustomPlayer::CurrentFrame()
{
    std::int64_t pts = 0;
    return CurrentFrame(pts);
}

// Returns the bitmap kept in the snapshot converter, which is created on first use and reused by
// every later call, so a kept reference sees later snapshots overwrite it. PTS stays -1 and the
// bitmap is 0x0 when there is no engine or no video.
TBitmap& TCustomPlayer::CurrentFrame(std::int64_t& PTS)
{
    if (!snapshotConverter_) {
        snapshotConverter_ = std::make_unique<TBitmapConverter>();
    }
    if (!snapshotConverter_->Bitmap) {
        snapshotConverter_->Bitmap = std::make_unique<TBitmap>();
    }
    TBitmap& bitmap = *snapshotConverter_->Bitmap;
    PTS = -1;
    const std::shared_ptr<TPlaybackEngine> playback = Playback();
    if (!playback || !playback->HasVideo()) {
        bitmap.SetSize(0, 0);
        return bitmap;
    }
    bitmap.SetSize(playback->VideoWidth(), playback->VideoHeight());
    double time = 0;
    const int rc = playback->ShownPictureToBitmap(*snapshotConverter_, time);
    // A negative rc leaves PTS at -1, and zero gives a time but an empty bitmap. Example: time 2.5
    // s with StartTime 1,000,000 gives PTS 1,500,000 µs.
    if (rc >= 0) {
        PTS = std::llround(time * 1e6) - playback->StartTime();
        if (rc == 0) {
            bitmap.SetSize(0, 0);
        }
    }
    return *snapshotConverter_->Bitmap;
}

// Converts the picture to an RGB bitmap and runs OnHook on it under the bitmap's canvas lock. It
// then copies the edited rows back and converts them to YUV420P into the overlay's planes, scaling
// from the picture's size to the overlay's. A failure or handler exception is logged and returns
// before the overlay is written.
void TCustomPlayer::HookPicture(const AVFrame& picture, std::int64_t pts, TOverlay& overlay)
{
    if (!hookConverter_) {
        hookConverter_ = std::make_unique<TBitmapConverter>();
    }
    TBitmapConverter& converter = *hookConverter_;
    if (!PictureToBitmap(converter, picture.data, picture.linesize, static_cast<AVPixelFormat>(picture.format),
                         picture.height, picture.width) ||
        !converter.Current) {
        FFLogger().Log(this, llError, "Cannot initialize the toRGB conversion context");
        return;
    }
    TBitmap& bitmap = *converter.Bitmap;
    try {
        std::lock_guard canvas(bitmap.CanvasLock());
        OnHook(this, bitmap, pts);
    } catch (const std::exception& e) {
        FFLogger().Log(this, llError, std::string("Error occurs OnHook: ") + e.what());
        return;
    }
    // The handler may have resized the bitmap: only what still matches goes back.
    TPicture& rgb = *converter.Current;
    // Example: if a handler shrank the bitmap to 100 rows of a 480-row picture, only 100 rows are
    // copied back, and the other rows keep the RGB from before the hook.
    const int rows = std::min(bitmap.Height(), picture.height);
    const size_t bytes = static_cast<size_t>(std::min(bitmap.Stride(), std::abs(rgb.Linesize[0])));
    for (int row = 0; row < rows; ++row) {
        std::memcpy(rgb.Data[0] + static_cast<std::ptrdiff_t>(row) * rgb.Linesize[0], bitmap.ScanLine(row), bytes);
    }
    // The cached context is rebuilt only when sizes or formats change.
    converter.FromRGB = ff::sws_getCachedContext(converter.FromRGB, picture.width, picture.height, converter.RGBFormat,
                                                 overlay.Width, overlay.Height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                                 nullptr, nullptr, nullptr);
    if (!converter.FromRGB) {
        FFLogger().Log(this, llError, "Cannot initialize the fromRGB conversion context");
        return;
    }
    ff::sws_scale(converter.FromRGB, rgb.Data, rgb.Linesize, 0, picture.height, overlay.Planes, overlay.Pitches);
}

} // namespace vek
