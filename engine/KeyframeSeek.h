#pragma once
#include <cstdint>

struct AVFormatContext;

namespace vek {

// Seeks ic so that reading starts at a key picture of the video stream at or before target
// (AV_TIME_BASE, the file's own clock): a start time then begins with a picture that decodes.
// Formats without an index (MPEG program streams, a DVD title) seek by any time stamp and
// may land after the GOP's key picture; the seek then steps back until one is read at or
// before target. Stream: the video stream to seek on, or a stream of the clock to count on;
// -1: the file's best video stream, or a plain seek without one.
// False when not even the plain seek worked.
bool SeekToKeyframeBefore(AVFormatContext* ic, int stream, std::int64_t target);

} // namespace vek
