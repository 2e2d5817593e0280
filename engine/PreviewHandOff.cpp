/*
 * Passes pictures from the worker to the preview, under one lock shared by every engine. The
 * setters change PreviewFlags, and PreviewHandOff reads them for each picture and lets at most one
 * picture through per PreviewInterval. It converts that picture to a bitmap outside the lock, then
 * gives it to OnPreviewBitmap when bit 1 is set and a handler exists, and otherwise to a previewer
 * window created on first use (bit 0). A failed conversion or a refused Show clears the bit that
 * was used.
 */
#include <mutex>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"

namespace vek {

namespace {

// One lock for the preview state of all engines.
std::mutex& PreviewLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void TCustomFFmpeg::SetPreviewFlags(std::uint8_t Flags)
{
    // The worker owns the previewer: it frees it at its next picture once bit 0 is clear.
    std::lock_guard lock(PreviewLock());
    PreviewFlags = Flags;
}

void TCustomFFmpeg::ChangePreviewFlags(std::uint8_t Bits, bool Value)
{
    std::lock_guard lock(PreviewLock());
    // Sets or clears only the given bits, for example flags 3 with Bits 2 and Value false give 1.
    PreviewFlags = static_cast<std::uint8_t>(Value ? (PreviewFlags | Bits) : (PreviewFlags & ~Bits));
}

std::uint8_t TCustomFFmpeg::CurrentPreviewFlags() const
{
    std::lock_guard lock(PreviewLock());
    return PreviewFlags;
}

void TCustomFFmpeg::PreviewHandOff(AVFrame* Frame, std::int64_t Pts)
{
    bool bitmapEvent = false;
    bool window = false;
    {
        std::lock_guard lock(PreviewLock());
        // The previewer is released here, on the worker, and only when bit 0 is found clear. This
        // happens even if no picture is due.
        if (!(PreviewFlags & 1) && Previewer) {
            Previewer.reset();
        }
        if (PreviewFlags == 0) {
            return;
        }
        const std::int64_t now = ff::av_gettime_relative();
        // NoPreviewYet lets the first picture through at once; after that, a picture is skipped
        // until more than PreviewInterval has passed.
        if (LastPreviewTime != NoPreviewYet && now - LastPreviewTime <= PreviewInterval) {
            return;
        }
        bitmapEvent = (PreviewFlags & 2) && OnPreviewBitmap;
        // With both bits set, the bitmap event wins and the window gets nothing.
        window = !bitmapEvent && (PreviewFlags & 1);
        if (!bitmapEvent && !window) {
            return;
        }
        // The time is stamped before the conversion, so a failed conversion still counts as a
        // shown picture for the throttle.
        LastPreviewTime = now;
        PreviewTime = Pts;
    }
    // The application's code runs outside the lock: it may change the flags itself.
    const bool converted = PictureToBitmap(PreviewConverter, Frame->data, Frame->linesize,
                                           static_cast<AVPixelFormat>(Frame->format), Frame->height, Frame->width);
    if (!converted) {
        FFLogger().Log(this, llError, "Cannot initialize the toRGB conversion context");
    }
    std::uint8_t clear = 0;
    if (bitmapEvent) {
        if (converted) {
            std::lock_guard canvas(PreviewConverter.Bitmap->CanvasLock());
            OnPreviewBitmap(this, PreviewConverter.Bitmap.get(), HookFrameNumber, Pts);
        } else {
            clear = 2;
        }
    } else {
        bool shown = false;
        if (converted) {
            if (!Previewer) {
                Previewer = CreatePreviewer();
            }
            shown = Previewer->Show(*PreviewConverter.Bitmap, HookFrameNumber, Pts);
        }
        if (!shown) {
            clear = 1;
        }
    }
    if (clear != 0) {
        std::lock_guard lock(PreviewLock());
        // The flags are read again, since they may have changed while the lock was released; only
        // the bit that failed is cleared.
        const std::uint8_t flags = PreviewFlags & static_cast<std::uint8_t>(~clear);
        // The previewer is released only when this step turns bit 0 off, not when it was already
        // off.
        if ((PreviewFlags & 1) && !(flags & 1)) {
            Previewer.reset();
        }
        PreviewFlags = flags;
    }
}

} // namespace vek
