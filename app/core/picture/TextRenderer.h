#pragma once
// How the watermark text reaches a frame. The window program draws with its toolkit; the
// picture operations only need this.
#include <string_view>

#include "app/core/picture/WatermarkFont.h"
#include "platform/Bitmap.h"

namespace vek {

class TTextRenderer {
public:
    virtual ~TTextRenderer() = default;
    // Draws text in font with its top-left corner at (x, y); the background stays as it is
    // (a clear brush). Called with the frame's canvas lock held, on the thread that owns the
    // frame, so an implementation must be safe to use from a worker thread.
    virtual void DrawText(TBitmap& frame, const TWatermarkFont& font, int x, int y, std::string_view text) = 0;
};

} // namespace vek
