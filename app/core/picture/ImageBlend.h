#pragma once
// Draws a watermark image onto a frame, both 24-bit.
#include "platform/Bitmap.h"

namespace vek {

// The two ways an image is laid over the frame.
inline constexpr int BlendAlpha = 1;     // ((256 - alpha) * frame + alpha * image) >> 8
inline constexpr int BlendMultiply = 2;  // image * frame / 255 (any style other than 1)

// Draws image onto frame with its top-left corner at (x, y). Whatever falls outside the
// frame is skipped. alpha (0..255, clamped) is used by BlendAlpha only.
void BlendImage(TBitmap& frame, const TBitmap& image, int x, int y, int alpha, int style);

} // namespace vek
