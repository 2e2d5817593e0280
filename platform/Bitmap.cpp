#include "platform/Bitmap.h"

namespace vek {

void TBitmap::SetSize(int width, int height)
{
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    stride_ = StrideFor(width_);
    pixels_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
}

} // namespace vek
