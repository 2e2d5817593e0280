#pragma once
// Bitmap subtitles on pictures: palette conversion to YUV with alpha, and blending into a
// planar YUV 4:2:0 picture.
#include <cstdint>

struct AVSubtitleRect;

namespace vek {

// 0xAARRGGBB -> 0xAAYYUUVV, ITU-R BT.601 studio range in fixed point (10 fractional bits).
std::uint32_t RGBAToYUVA(std::uint32_t argb);
void PaletteToYUVA(std::uint32_t* palette, int count);

// Blends a palettised rectangle whose palette is already YUVA. Parts outside the picture
// are left out.
void BlendSubtitleRect(std::uint8_t* const planes[3], const int pitches[3], int width, int height,
                       const AVSubtitleRect& rect);

} // namespace vek
