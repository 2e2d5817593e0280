#pragma once
extern "C" {
#include <libavutil/rational.h>
}

struct AVStream;

namespace vek {

// The codec time base the decoders of the older libraries gave a video stream ("tbc"):
// one tick per frame of the stream's base frame rate (else its average rate), halved for
// the codecs whose decoders counted fields (MPEG-1/2 video, H.264). The current libraries
// only know it inside an opened decoder, and the probe opens none. {0, 0} without a rate.
AVRational CodecTimeBase(const AVStream* stream);

} // namespace vek
