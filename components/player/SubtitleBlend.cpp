/*
 * Converts subtitle palettes from RGB to YUV with alpha and blends palettised bitmap rectangles
 * into a planar 4:2:0 picture. Luma is blended pixel by pixel; each chroma sample is blended once
 * from the rectangle pixels it covers.
 */
#include "components/player/SubtitleBlend.h"

#include <algorithm>

#include "media/FFmpegApi.h"

namespace vek {

namespace {

// Half of 1 << 10, added before the shift so results round to nearest.
constexpr int Round = 1 << 9;

// Rounded blend over 0..255: under 16, over 235, alpha 128 gives (2032 + 30080 + 127) / 255 = 126.
inline int Mix(int under, int over, int alpha) { return (under * (255 - alpha) + over * alpha + 127) / 255; }

} // namespace

std::uint32_t RGBAToYUVA(std::uint32_t argb)
{
    const int a = static_cast<int>(argb >> 24);
    const int r = static_cast<int>((argb >> 16) & 0xff);
    const int g = static_cast<int>((argb >> 8) & 0xff);
    const int b = static_cast<int>(argb & 0xff);
    // White (255, 255, 255) gives y = (879 * 255 + 512 + 16384) >> 10 = 235, and u = v = 128
    // because the chroma weights sum to zero.
    const int y = (263 * r + 516 * g + 100 * b + Round + (16 << 10)) >> 10;
    const int u = (-152 * r - 298 * g + 450 * b + Round + (128 << 10)) >> 10;
    const int v = (450 * r - 377 * g - 73 * b + Round + (128 << 10)) >> 10;
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(y) << 16) |
           (static_cast<std::uint32_t>(u) << 8) | static_cast<std::uint32_t>(v);
}

void PaletteToYUVA(std::uint32_t* palette, int count)
{
    for (int i = 0; i < count; ++i) {
        palette[i] = RGBAToYUVA(palette[i]);
    }
}

void BlendSubtitleRect(std::uint8_t* const planes[3], const int pitches[3], int width, int height,
                       const AVSubtitleRect& rect)
{
    // Only bitmap rectangles with both index and palette data and a positive size are drawn.
    if (rect.type != SUBTITLE_BITMAP || !rect.data[0] || !rect.data[1] || rect.w <= 0 || rect.h <= 0) {
        return;
    }
    const auto* palette = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
    // nb_colors is clamped to 0..256; an index past it reads as 0, which is fully transparent.
    const int colours = std::clamp(rect.nb_colors, 0, 256);
    auto entry = [&](int x, int y) -> std::uint32_t {
        const int index = rect.data[0][static_cast<std::ptrdiff_t>(y) * rect.linesize[0] + x];
        return index < colours ? palette[index] : 0;
    };
    // The rectangle is clipped to the picture; nothing is drawn when no part of it lies inside.
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, width);
    const int y1 = std::min(rect.y + rect.h, height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = planes[0] + static_cast<std::ptrdiff_t>(y) * pitches[0];
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = entry(x - rect.x, y - rect.y);
            row[x] = static_cast<std::uint8_t>(Mix(row[x], (c >> 16) & 0xff, static_cast<int>(c >> 24)));
        }
    }
    // Each chroma sample covers 2 x 2 luma pixels: take the mean alpha over the four (pixels
    // outside the rectangle count as transparent) and the alpha-weighted mean colour.
    for (int cy = y0 / 2; cy <= (y1 - 1) / 2; ++cy) {
        std::uint8_t* rowU = planes[1] + static_cast<std::ptrdiff_t>(cy) * pitches[1];
        std::uint8_t* rowV = planes[2] + static_cast<std::ptrdiff_t>(cy) * pitches[2];
        // The chroma columns run from x0 / 2 to (x1 - 1) / 2; e.g. x0 = 3 and x1 = 6 give columns
        // 1 and 2, and in column 1 only pixel 3 is inside.
        for (int cx = x0 / 2; cx <= (x1 - 1) / 2; ++cx) {
            int alphaSum = 0;
            int uSum = 0;
            int vSum = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = cx * 2 + dx;
                    const int y = cy * 2 + dy;
                    if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                        continue;
                    }
                    const std::uint32_t c = entry(x - rect.x, y - rect.y);
                    const int a = static_cast<int>(c >> 24);
                    alphaSum += a;
                    uSum += a * static_cast<int>((c >> 8) & 0xff);
                    vSum += a * static_cast<int>(c & 0xff);
                }
            }
            // A block with no visible pixel leaves the chroma as it was and avoids dividing by
            // zero.
            if (alphaSum == 0) {
                continue;
            }
            const int u = (uSum + alphaSum / 2) / alphaSum;
            const int v = (vSum + alphaSum / 2) / alphaSum;
            // The mean is over all four pixels, so at an edge two opaque pixels give (510 + 2) / 4
            // = 128, half coverage.
            const int a = (alphaSum + 2) / 4;
            rowU[cx] = static_cast<std::uint8_t>(Mix(rowU[cx], u, a));
            rowV[cx] = static_cast<std::uint8_t>(Mix(rowV[cx], v, a));
        }
    }
}

} // namespace vek
