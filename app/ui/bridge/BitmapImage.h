#pragma once
// Component pictures handed to widgets: always copies, never the component's own bitmap.
#include <QImage>

#include "platform/Bitmap.h"

namespace vek {

// A copy of a 24-bit bitmap (BGR rows) as a QImage; a null image for an empty bitmap.
QImage BitmapToImage(const TBitmap& bitmap);

} // namespace vek
