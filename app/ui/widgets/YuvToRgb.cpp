/*
 * Converts planar 4:2:0 YUV pictures to 0xffRRGGBB words one row at a time, with integer
 * arithmetic carrying 16 fractional bits. Each pixel takes its own luma sample and the chroma pair
 * shared by its 2x2 block.
 */
#include "app/ui/widgets/YuvToRgb.h"

#include <algorithm>

namespace vek {

namespace {

// Drops the 16 fractional bits and pins the channel to 0..255, so sums below zero give 0 and sums
// past 255 give 255.
inline std::uint32_t Clamp8(int value) { return static_cast<std::uint32_t>(std::clamp(value >> 16, 0, 255)); }

} // namespace

void Yuv420ToRgb32(const std::uint8_t* const planes[3], const int pitches[3], int width, int height,
                   std::uint8_t* rgb, int rgbStride)
{
    // BT.601 studio range, 16 fractional bits: Y' = 1.164 (Y - 16); R = Y' + 1.596 V';
    // G = Y' - 0.391 U' - 0.813 V'; B = Y' + 2.018 U'.
    constexpr int kY = 76309;
    constexpr int kRV = 104597;
    constexpr int kGU = 25675;
    constexpr int kGV = 53279;
    constexpr int kBU = 132201;
    // Half a unit at 16 fractional bits, added once to luma so that Clamp8's shift rounds to
    // nearest. Y=235 with neutral chroma gives (219*76309+32768)>>16 = 255, and Y=16 gives 0.
    constexpr int kRound = 1 << 15;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* y = planes[0] + static_cast<std::ptrdiff_t>(row) * pitches[0];
        // Each chroma row serves two luma rows and each chroma sample two pixels, so pixel 5 of
        // row 5 reads chroma row 2, sample 2.
        const std::uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(row / 2) * pitches[1];
        const std::uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(row / 2) * pitches[2];
        auto* out = reinterpret_cast<std::uint32_t*>(rgb + static_cast<std::ptrdiff_t>(row) * rgbStride);
        for (int x = 0; x < width; ++x) {
            const int luma = (y[x] - 16) * kY + kRound;
            const int cb = u[x / 2] - 128;
            const int cr = v[x / 2] - 128;
            const std::uint32_t r = Clamp8(luma + kRV * cr);
            const std::uint32_t g = Clamp8(luma - kGU * cb - kGV * cr);
            const std::uint32_t b = Clamp8(luma + kBU * cb);
            out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
}

} // namespace vek
