/*
 * Deleters that let unique_ptr own frames, packets, resampler and scaler contexts, each calling
 * the media library's matching free function.
 */
#pragma once
// Owners for what the playback engine allocates from the media libraries.
#include <memory>

#include "media/FFmpegApi.h"

namespace vek {

struct TFrameFree {
    void operator()(AVFrame* f) const { ff::av_frame_free(&f); }
};
struct TPacketFree {
    void operator()(AVPacket* p) const { ff::av_packet_free(&p); }
};
struct TSwrFree {
    void operator()(SwrContext* s) const { ff::swr_free(&s); }
};
struct TSwsFree {
    // The scaler's free takes the context itself, while the other three take the address of a
    // local copy of the pointer.
    void operator()(SwsContext* s) const { ff::sws_freeContext(s); }
};

using TFramePtr = std::unique_ptr<AVFrame, TFrameFree>;
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFree>;
using TSwrPtr = std::unique_ptr<SwrContext, TSwrFree>;
using TSwsPtr = std::unique_ptr<SwsContext, TSwsFree>;

} // namespace vek
