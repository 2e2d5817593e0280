#pragma once

struct AVFormatContext;
struct AVOutputFormat;

namespace vek {

// Whether the container times each stream by counting its frames or samples from the file's
// start (AVI and its kin, raw streams), so that no stream can start later than the file: a
// later start is filled in (the first picture repeated, silence) instead of stamped.
bool CountsFromFileStart(const AVOutputFormat* Format);

// Whether the output has a picture stream.
bool HoldsPictures(const AVFormatContext* Output);

} // namespace vek
