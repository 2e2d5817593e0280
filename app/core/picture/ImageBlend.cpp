/*
 * Blends a 24-bit image onto a 24-bit frame in place. The image rectangle is first clipped against
 * all four frame edges, so only overlapping pixels are read or written.
 */
#include "app/core/picture/ImageBlend.h"

#include <algorithm>
#include <cstdint>

namespace vek {

void BlendImage(TBitmap& frame, const TBitmap& image, int x, int y, int alpha, int style)
{
    // The image's own extent, cut at the frame's right and bottom edges ...
    const long long rows = static_cast<long long>(y) + image.Height() < frame.Height()
        ? image.Height()
        : static_cast<long long>(frame.Height()) - y;
    // Example: a 40-wide image at x = -10 on a 100-wide frame gives cols 40 and firstCol 10, so
    // frame columns 0..29 receive image columns 10..39. Using long long keeps far offsets from
    // overflowing.
    const long long cols = static_cast<long long>(x) + image.Width() < frame.Width()
        ? image.Width()
        : static_cast<long long>(frame.Width()) - x;
    // ... and at its left and top edges.
    const long long firstRow = y < 0 ? -static_cast<long long>(y) : 0;
    const long long firstCol = x < 0 ? -static_cast<long long>(x) : 0;
    if (rows <= firstRow || cols <= firstCol) {
        return;
    }

    const int a = std::clamp(alpha, 0, 255);
    // keep + a is 256, so the weighted sum is at most 256 * 255 and the shift keeps it within
    // 0..255. Alpha 255 still leaves 1/256 of the frame.
    const int keep = 256 - a;
    for (long long r = firstRow; r < rows; ++r) {
        const std::uint8_t* src = image.ScanLine(static_cast<int>(r)) + firstCol * 3;
        std::uint8_t* dst = frame.ScanLine(static_cast<int>(y + r)) + (x + firstCol) * 3;
        const long long count = (cols - firstCol) * 3;
        if (style == BlendAlpha) {
            for (long long i = 0; i < count; ++i) {
                dst[i] = static_cast<std::uint8_t>((keep * dst[i] + a * src[i]) >> 8);
            }
        } else {
            for (long long i = 0; i < count; ++i) {
                // A white image byte leaves the frame byte unchanged; a black one turns it black.
                dst[i] = static_cast<std::uint8_t>(src[i] * dst[i] / 255);
            }
        }
    }
}

} // namespace vek
