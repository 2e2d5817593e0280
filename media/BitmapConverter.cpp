/*
 * Copies a decoded picture into the converter's bitmap, either straight from the caller's rows or
 * through a scaler into the converter's own BGR buffer, and records in Current which picture was
 * copied so later code can write rows back. Reset frees all owned resources and restores the
 * defaults the fields start with.
 */
#include "media/BitmapConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vek {

// The scalers are freed and set to null, so a later Reset, the destructor's among them, frees
// nothing twice.
void TBitmapConverter::Reset()
{
    Bitmap.reset();
    Buffer.reset();
    if (ToRGB) {
        ff::sws_freeContext(ToRGB);
        ToRGB = nullptr;
    }
    if (FromRGB) {
        ff::sws_freeContext(FromRGB);
        FromRGB = nullptr;
    }
    RGBFormat = AV_PIX_FMT_BGR24;
    BitmapFormat = pf24bit;
    BufferSize = 0;
    RGBPicture = TPicture();
    SourcePicture = TPicture();
    // Cleared because it pointed at one of the two pictures just emptied.
    Current = nullptr;
}

bool PictureToBitmap(TBitmapConverter& converter, const std::uint8_t* const data[4], const int linesize[4],
                     AVPixelFormat pixelFormat, int height, int width)
{
    if (!data || !linesize || !data[0] || width <= 0 || height <= 0) {
        return false;
    }
    // Also rejects sizes no picture can have (the bitmap's row size would overflow).
    const int size = ff::av_image_get_buffer_size(converter.RGBFormat, width, height, 1);
    if (size <= 0) {
        return false;
    }
    if (!converter.Bitmap) {
        converter.Bitmap = std::make_unique<TBitmap>();
    }
    TBitmap& bitmap = *converter.Bitmap;
    // The bitmap is resized only when its size changes, so same-sized pictures reuse it.
    if (bitmap.Width() != width || bitmap.Height() != height) {
        bitmap.SetSize(width, height);
    }

    // The direct copy needs the RGB format, even width and height, and a line size equal to the
    // bitmap's stride: a 640x480 BGR24 picture with such a line size is copied directly, while a
    // 641-wide one goes through the scaler.
    const bool convert = pixelFormat != converter.RGBFormat || (width & 1) != 0 || (height & 1) != 0 ||
                         TBitmap::StrideFor(width) != linesize[0];
    if (convert) {
        // The scaler aborts the process on formats it cannot read instead of failing.
        if (ff::sws_isSupportedInput(pixelFormat) <= 0) {
            return false;
        }
        // The buffer only grows: a smaller picture reuses a larger buffer, and BufferSize falls to
        // 0 when allocation fails.
        if (!converter.Buffer || converter.BufferSize < size) {
            converter.Buffer.reset(static_cast<std::uint8_t*>(ff::av_malloc(static_cast<size_t>(size))));
            converter.BufferSize = converter.Buffer ? size : 0;
            if (!converter.Buffer) {
                return false;
            }
        }
        converter.RGBPicture = TPicture();
        ff::av_image_fill_arrays(converter.RGBPicture.Data, converter.RGBPicture.Linesize, converter.Buffer.get(),
                                 converter.RGBFormat, width, height, 1);
        // The cached call keeps the existing scaler when its parameters match and replaces it
        // otherwise.
        converter.ToRGB = ff::sws_getCachedContext(converter.ToRGB, width, height, pixelFormat, width, height,
                                                   converter.RGBFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!converter.ToRGB) {
            return false;
        }
        ff::sws_scale(converter.ToRGB, data, linesize, 0, height, converter.RGBPicture.Data,
                      converter.RGBPicture.Linesize);
        converter.Current = &converter.RGBPicture;
    } else {
        // The caller's own frame: the hook path writes edited rows back into it.
        for (int i = 0; i < 4; ++i) {
            converter.SourcePicture.Data[i] = const_cast<std::uint8_t*>(data[i]);
            converter.SourcePicture.Linesize[i] = linesize[i];
        }
        converter.Current = &converter.SourcePicture;
    }

    const TPicture& current = *converter.Current;
    // The count is capped at the bitmap's stride and uses the absolute line size, so a negative
    // line size walks the rows backwards without any row copy exceeding a bitmap row.
    const size_t rowBytes = static_cast<size_t>(std::min(std::abs(current.Linesize[0]), bitmap.Stride()));
    for (int row = 0; row < height; ++row) {
        std::memcpy(bitmap.ScanLine(row), current.Data[0] + static_cast<std::ptrdiff_t>(row) * current.Linesize[0],
                    rowBytes);
    }
    return true;
}

} // namespace vek
