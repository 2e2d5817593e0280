#include "app/core/picture/PictureAdjust.h"

#include <cmath>

#include "app/core/picture/RoundHalfEven.h"

namespace vek {

namespace {

inline int ClampByte(std::int64_t value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : static_cast<int>(value));
}

} // namespace

void TAdjustTables::Build(int brightness, int contrast, int saturation)
{
    brightness_ = brightness;
    contrast_ = contrast;
    saturation_ = saturation;
    built_ = true;

    // 100 would put the slope at 1/cos(pi/2).
    const int a = contrast == 100 ? 99 : contrast;
    // The two branches use slightly different constants; both are kept so that the curves
    // match the stored settings exactly.
    const long double k = a > 0 ? 1.0L / std::cos(static_cast<long double>(a) * 0.015707963267948967L)
                                : std::cos(static_cast<long double>(a) * 0.015708L);
    // The pivot is 170: the curve turns around the upper middle tones, not 128.
    for (int i = 0; i < 256; ++i) {
        contrastTable_[i] = static_cast<std::uint8_t>(
            ClampByte(RoundHalfEven(static_cast<long double>(i - 170) * k + 170.0L)));
    }

    const std::int64_t v = brightness;
    for (int j = 0; j < 256; ++j) {
        const std::int64_t d = (j * v + 256 - v) / 256;
        brightnessContrast_[j] = contrastTable_[ClampByte(d)];
    }

    const std::int64_t s = saturation;
    for (int i = 0; i < 256; ++i) {
        saturationTable_[i] = static_cast<std::uint16_t>(((i + 1) * s) >> 8);
    }
    for (int n = 0; n < 768; ++n) {
        const int l = n / 3;
        greyTable_[n] = l - saturationTable_[l];
    }
}

void TAdjustTables::Prepare(int brightness, int contrast, int saturation)
{
    if (!built_ || brightness != brightness_ || contrast != contrast_ || saturation != saturation_) {
        Build(brightness, contrast, saturation);
    }
}

void TAdjustTables::Apply(TBitmap& bitmap) const
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int b = p[0];
            const int g = p[1];
            const int r = p[2];
            // Each channel moves away from (or toward) the pixel's grey by the saturation
            // factor, then goes through brightness and contrast.
            const int m = greyTable_[b + g + r];
            p[0] = brightnessContrast_[ClampByte(m + saturationTable_[b])];
            p[1] = brightnessContrast_[ClampByte(m + saturationTable_[g])];
            p[2] = brightnessContrast_[ClampByte(m + saturationTable_[r])];
        }
    }
}

void AdjustPicture(TBitmap& bitmap, int brightness, int contrast, int saturation)
{
    TAdjustTables tables;
    tables.Build(brightness, contrast, saturation);
    tables.Apply(bitmap);
}

} // namespace vek
