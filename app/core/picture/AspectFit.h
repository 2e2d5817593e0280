#pragma once
// Fitting a picture into a box with its shape kept: it fills the box's width or its height,
// and the free space is shared equally by the two margins.
#include "app/core/picture/RoundHalfEven.h"

namespace vek {

// Left and Top inclusive, Right and Bottom exclusive.
struct TFitRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TFitRect&) const = default;
};

// Where a sourceWidth x sourceHeight picture goes in box: it fills the width when its width
// ratio is the larger one, else the height; each margin is half the free space, rounded to
// the nearest integer with halves to even. An empty picture or box gives the box itself.
inline TFitRect AspectFit(int sourceWidth, int sourceHeight, const TFitRect& box)
{
    const int dw = box.Width();
    const int dh = box.Height();
    if (sourceWidth <= 0 || sourceHeight <= 0 || dw <= 0 || dh <= 0) {
        return box;
    }
    const double a = static_cast<double>(sourceWidth) / dw;
    const double b = static_cast<double>(sourceHeight) / dh;
    TFitRect fitted = box;
    if (a >= b) {
        const int m = static_cast<int>(RoundHalfEven((dh - sourceHeight / a) / 2.0));
        fitted.Top += m;
        fitted.Bottom -= m;
    } else {
        const int m = static_cast<int>(RoundHalfEven((dw - sourceWidth / b) / 2.0));
        fitted.Left += m;
        fitted.Right -= m;
    }
    return fitted;
}

} // namespace vek
