#pragma once
// Turns decoded pictures into the 24-bit bitmaps that hooks and previews draw on.
#include <cstdint>
#include <memory>

#include "media/FFmpegApi.h"
#include "platform/Bitmap.h"

namespace vek {

// The bitmap's pixel layout (the platform bitmap has only this one).
enum TBitmapPixelFormat : int { pf24bit = 24 };

// Plane pointers and line sizes of one picture.
struct TPicture {
    std::uint8_t* Data[4] = {};
    int Linesize[4] = {};
};

struct TAVBufferFree {
    void operator()(std::uint8_t* buffer) const { ff::av_free(buffer); }
};

// One per user (engine hook, engine preview, player snapshot); used from its owner's threads.
struct TBitmapConverter {
    AVPixelFormat RGBFormat = AV_PIX_FMT_BGR24;
    TBitmapPixelFormat BitmapFormat = pf24bit;
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<std::uint8_t, TAVBufferFree> Buffer;
    int BufferSize = 0;
    TPicture RGBPicture;
    // The caller's picture of the last call when it was copied as it is.
    TPicture SourcePicture;
    // What the bitmap was copied from: &RGBPicture or &SourcePicture (nil after Reset).
    // The hook writes edited rows back through it.
    TPicture* Current = nullptr;
    SwsContext* ToRGB = nullptr;
    SwsContext* FromRGB = nullptr;

    TBitmapConverter() = default;
    TBitmapConverter(const TBitmapConverter&) = delete;
    TBitmapConverter& operator=(const TBitmapConverter&) = delete;
    ~TBitmapConverter() { Reset(); }

    // Frees the bitmap, the buffer and both scalers; back to the initial state.
    void Reset();
};

// Sizes the converter's bitmap to width x height and copies the picture into it, converting
// to BGR first (bicubic) unless it is BGR24 of even size whose line size equals the bitmap's
// scan line. False when no scaler can be made or the picture is empty.
bool PictureToBitmap(TBitmapConverter& converter, const std::uint8_t* const data[4], const int linesize[4],
                     AVPixelFormat pixelFormat, int height, int width);

} // namespace vek
