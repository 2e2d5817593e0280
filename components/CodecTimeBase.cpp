/*
 * Derives a video stream's codec time base from its frame rate, without opening a decoder.
 */
#include "components/CodecTimeBase.h"

#include <cstdint>

#include "media/FFmpegApi.h"

namespace vek {

namespace {

int TicksPerFrame(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_H264:
        return 2;
    default:
        return 1;
    }
}

bool IsSet(AVRational r) { return r.num != 0 && r.den != 0; }

} // namespace

AVRational CodecTimeBase(const AVStream* stream)
{
    if (!stream || !stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return AVRational{0, 0};
    }
    const AVRational rate = IsSet(stream->r_frame_rate) ? stream->r_frame_rate : stream->avg_frame_rate;
    if (!IsSet(rate)) {
        return AVRational{0, 0};
    }
    // For example, an H.264 stream at 30000/1001 gives 60000 ticks per second and a base of
    // 1001/60000; av_reduce keeps both terms within int range.
    const std::int64_t ticksPerSecond =
        static_cast<std::int64_t>(rate.num) * TicksPerFrame(stream->codecpar->codec_id);
    AVRational base{0, 0};
    ff::av_reduce(&base.num, &base.den, rate.den, ticksPerSecond, 0x7fffffff);
    return base;
}

} // namespace vek
