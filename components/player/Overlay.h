#pragma once
// The picture buffer of one display slot: planar YUV 4:2:0 that the video thread fills and
// the play thread shows. Its lock guards the pixels.
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/BitmapConverter.h"

namespace vek {

class TOverlay {
public:
    TOverlay() = default;
    TOverlay(const TOverlay&) = delete;
    TOverlay& operator=(const TOverlay&) = delete;

    // Sizes the buffer for width x height (kept when the size is unchanged). False when
    // the size is not positive or memory runs out; the overlay is then empty.
    bool Allocate(int width, int height);
    void Free();
    // Fills it black.
    void Clear();

    bool Empty() const { return !Planes[0]; }
    int Width = 0;
    int Height = 0;
    std::uint8_t* Planes[3] = {};
    int Pitches[3] = {};

    std::mutex& Lock() { return lock_; }

private:
    std::unique_ptr<std::uint8_t, TAVBufferFree> buffer_;
    std::mutex lock_;
};

} // namespace vek
