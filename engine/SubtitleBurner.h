#pragma once
// Bitmap subtitles (DVD subpictures) drawn into the decoded pictures, for outputs whose
// container cannot carry them as a track of their own.
#include <cstdint>
#include <deque>

#include "media/FFmpegApi.h"

namespace vek {

class TSubtitleBurner {
public:
    TSubtitleBurner() = default;
    ~TSubtitleBurner();
    TSubtitleBurner(const TSubtitleBurner&) = delete;
    TSubtitleBurner& operator=(const TSubtitleBurner&) = delete;

    // Takes over a decoded subtitle (the caller's record is left empty); pts: the µs of its
    // packet on the input's clock. A subtitle without an end shows until the next one.
    void Add(AVSubtitle& subtitle, std::int64_t pts);
    // True when a subtitle with something to draw shows at pts (µs); forgets the ones over.
    bool Showing(std::int64_t pts);
    // Draws the subtitle showing at pts into a writable 8-bit planar YUV picture (4:2:0, 4:2:2
    // or 4:4:4); other formats are left as they are.
    void Draw(AVFrame* frame, std::int64_t pts);
    void Clear();

private:
    struct TShown {
        AVSubtitle Subtitle{};
        std::int64_t Start = 0;
        std::int64_t End = INT64_MAX;
    };
    std::deque<TShown> shown_;
};

} // namespace vek
