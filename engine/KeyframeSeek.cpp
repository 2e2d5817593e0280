#include "engine/KeyframeSeek.h"

#include "engine/TranscodeTables.h"
#include "media/FFmpegApi.h"

namespace vek {

namespace {

constexpr int MaxPacketsLooked = 4000; // per try: past any GOP of a DVD or broadcast stream
constexpr std::int64_t FirstStep = AV_TIME_BASE / 2;
constexpr std::int64_t LastStep = 16 * AV_TIME_BASE;

// The time (AV_TIME_BASE) of the first key picture of stream read from where ic stands, or
// AV_NOPTS_VALUE when none comes within the packets looked at.
std::int64_t FirstKeyTime(AVFormatContext* ic, int stream)
{
    TPacketPtr packet(ff::av_packet_alloc());
    if (!packet) {
        return AV_NOPTS_VALUE;
    }
    const AVRational tb = ic->streams[stream]->time_base;
    for (int n = 0; n < MaxPacketsLooked && ff::av_read_frame(ic, packet.get()) >= 0; ++n) {
        const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool key = packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_KEY) && ts != AV_NOPTS_VALUE;
        ff::av_packet_unref(packet.get());
        if (key) {
            return ff::av_rescale_q(ts, tb, AV_TIME_BASE_Q);
        }
    }
    return AV_NOPTS_VALUE;
}

} // namespace

bool SeekToKeyframeBefore(AVFormatContext* ic, int stream, std::int64_t target)
{
    const int video = stream >= 0 ? stream : ff::av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    auto seek = [ic](int on, std::int64_t time) {
        const std::int64_t ts = on < 0 ? time : ff::av_rescale_q(time, AV_TIME_BASE_Q, ic->streams[on]->time_base);
        return ff::av_seek_frame(ic, on, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    };
    if (video < 0 || ic->streams[video]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return seek(stream, target);
    }
    std::int64_t at = target;
    for (std::int64_t step = FirstStep;; step *= 2) {
        if (!seek(video, at)) {
            return at != target && seek(video, target);
        }
        const std::int64_t key = FirstKeyTime(ic, video);
        if (key == AV_NOPTS_VALUE || key <= target || step > LastStep) {
            // There (again): the key picture decodes first; without key flags or before the
            // file's start nothing better is known.
            return seek(video, at);
        }
        at = target - step;
    }
}

} // namespace vek
