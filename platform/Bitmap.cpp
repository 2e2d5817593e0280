/*
 * Resizes a BGR bitmap. Negative sizes clamp to 0, and a width whose padded row would overflow an
 * int throws before anything changes. After that the pixels are refilled with zeros.
 */
#include "platform/Bitmap.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace vek {

void TBitmap::SetSize(int width, int height)
{
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    if (width > (INT_MAX - 3) / 3) {
        // The row stride would not fit an int.
        throw std::length_error("bitmap width " + std::to_string(width) + " is too large");
    }
    const int stride = StrideFor(width);
    pixels_.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    width_ = width;
    height_ = height;
    stride_ = stride;
}

} // namespace vek
