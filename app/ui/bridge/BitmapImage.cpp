/*
 * Wraps the bitmap's BGR rows in a borrowing QImage, then deep-copies it so the result outlives
 * the bitmap.
 */
#include "app/ui/bridge/BitmapImage.h"

namespace vek {

QImage BitmapToImage(const TBitmap& bitmap)
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        return QImage();
    }
    const QImage view(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
    return view.copy();
}

} // namespace vek
