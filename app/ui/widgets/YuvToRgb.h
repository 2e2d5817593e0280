#pragma once
// Planar YUV 4:2:0 (BT.601, studio range) to 32-bit RGB rows, in plain code so that a widget
// can show the player's pictures without the media libraries.
#include <cstdint>

namespace vek {

// Writes width x height pixels as 0xffRRGGBB words (QImage::Format_RGB32) into rgb, whose
// rows are rgbStride bytes apart. Chroma planes hold (width + 1) / 2 samples per row.
void Yuv420ToRgb32(const std::uint8_t* const planes[3], const int pitches[3], int width, int height,
                   std::uint8_t* rgb, int rgbStride);

} // namespace vek
