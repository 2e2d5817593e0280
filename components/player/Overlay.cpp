/*
 * Keeps one overlay's three YUV 4:2:0 planes in a single media-library allocation: Allocate sizes
 * and splits it and fills it black, Free releases it and zeroes the geometry, and Clear refills it
 * black.
 */
#include "components/player/Overlay.h"

#include <cstring>

namespace vek {

bool TOverlay::Allocate(int width, int height)
{
    // An overlay already of this size is kept as it is, with its pixels not cleared.
    if (!Empty() && width == Width && height == Height) {
        return true;
    }
    Free();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Rows padded to 32 bytes so that the scaler may use its wide loads.
    const int pitchY = (width + 31) & ~31;
    // Example: width 100 gives a luma pitch of 128, chroma width 50 gives a chroma pitch of 64,
    // and height 75 gives 38 chroma rows.
    const int pitchC = ((width + 1) / 2 + 31) & ~31;
    const int chromaHeight = (height + 1) / 2;
    const size_t bytes = static_cast<size_t>(pitchY) * height + 2 * static_cast<size_t>(pitchC) * chromaHeight;
    buffer_.reset(static_cast<std::uint8_t*>(ff::av_malloc(bytes)));
    if (!buffer_) {
        return false;
    }
    Width = width;
    Height = height;
    Pitches[0] = pitchY;
    Pitches[1] = Pitches[2] = pitchC;
    Planes[0] = buffer_.get();
    Planes[1] = Planes[0] + static_cast<size_t>(pitchY) * height;
    Planes[2] = Planes[1] + static_cast<size_t>(pitchC) * chromaHeight;
    Clear();
    return true;
}

void TOverlay::Free()
{
    buffer_.reset();
    Width = Height = 0;
    for (int i = 0; i < 3; ++i) {
        Planes[i] = nullptr;
        Pitches[i] = 0;
    }
}

void TOverlay::Clear()
{
    if (Empty()) {
        return;
    }
    const int chromaHeight = (Height + 1) / 2;
    // 16 is studio-range luma black and 128 neutral chroma; whole pitches are filled, padding
    // included.
    std::memset(Planes[0], 16, static_cast<size_t>(Pitches[0]) * Height);
    std::memset(Planes[1], 128, static_cast<size_t>(Pitches[1]) * chromaHeight);
    std::memset(Planes[2], 128, static_cast<size_t>(Pitches[2]) * chromaHeight);
}

} // namespace vek
