#include "app/core/picture/ExposureCurve.h"

#include <cmath>

#include "app/core/picture/RoundHalfEven.h"

namespace vek {

void TExposureTable::Build(float exposure)
{
    exposure_ = exposure;
    built_ = true;
    const long double x = exposure;
    for (int i = 0; i < 256; ++i) {
        const long double t = (static_cast<long double>(i) / -128.0L) * (x / 128.0L);
        std::int64_t c = RoundHalfEven((1.0L - std::exp(t)) * 256.0L);
        // Far outside the slider range the curve saturates anyway; keep the products small.
        constexpr std::int64_t limit = std::int64_t{1} << 32;
        c = c > limit ? limit : (c < -limit ? -limit : c);
        const std::int64_t headroom = 255 - i;
        // c is >= 0 for x >= 0 and <= 0 otherwise, so both shifts work on non-negative
        // products; 0 and 255 stay where they are.
        std::int64_t value = exposure >= 0.0f ? i + ((c * headroom) >> 8) : i - (((-c) * headroom) >> 8);
        value = value < 0 ? 0 : (value > 255 ? 255 : value);
        table_[i] = static_cast<std::uint8_t>(value);
    }
}

void TExposureTable::Prepare(float exposure)
{
    if (!built_ || exposure != exposure_) {
        Build(exposure);
    }
}

void TExposureTable::Apply(TBitmap& bitmap) const
{
    const int rowBytes = bitmap.Width() * 3;
    const int height = bitmap.Height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            p[i] = table_[p[i]];
        }
    }
}

void ApplyExposure(TBitmap& bitmap, float exposure)
{
    TExposureTable table;
    table.Build(exposure);
    table.Apply(bitmap);
}

} // namespace vek
