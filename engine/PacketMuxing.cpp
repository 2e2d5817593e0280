/*
 * Writes one finished packet to an output container after passing it through the stream's
 * bitstream filters in order. Before writing, it moves two per-stream marks forward: CurrentPts,
 * the end of the latest decode position, and ContentEnd, the latest presentation end. For video
 * packets that carry no duration, it counts one frame's length instead. Enc is null for copied
 * streams, which changes the error text and where that frame length comes from.
 */
#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

void TCustomFFmpeg::mux_packet(AVFormatContext* Container, AVPacket* Packet, AVCodecContext* Enc, TOutputStream& Ost)
{
    for (TOutputBitstreamFilter& filter : Ost.BitstreamFilters) {
        int result = ff::av_bsf_send_packet(filter.Context.get(), Packet);
        if (result >= 0) {
            result = ff::av_bsf_receive_packet(filter.Context.get(), Packet);
            if (result == AVERROR(EAGAIN)) {
                return; // the filter keeps it for now
            }
        }
        // A failing filter throws only with ExitOnError set. Otherwise the failure is logged, and
        // the packet still goes on to the next filter and to the muxer.
        if (result < 0) {
            const std::string text =
                ErrorText(FormatText("%s failed for stream %d, codec %s", filter.Name.c_str(), Packet->stream_index,
                                     Enc && Enc->codec ? Enc->codec->name : "copy"),
                          result);
            if (ExitOnError) {
                throw FFmpegException(text);
            }
            FFLogger().Log(this, llError, text);
        }
    }
    // The output position: where the next packet of this stream will start.
    const std::int64_t position = Packet->dts != AV_NOPTS_VALUE ? Packet->dts : Packet->pts;
    if (position != AV_NOPTS_VALUE) {
        // Negative durations count as 0. CurrentPts only grows, so a packet that lies behind an
        // earlier one leaves it unchanged.
        Ost.CurrentPts = std::max(Ost.CurrentPts, position + std::max<std::int64_t>(Packet->duration, 0));
    }
    const std::int64_t shown = Packet->pts != AV_NOPTS_VALUE ? Packet->pts : position;
    if (shown != AV_NOPTS_VALUE) {
        // A picture whose packet carries no duration lasts one frame (of its encoder, or of the
        // stream when copied).
        std::int64_t duration = std::max<std::int64_t>(Packet->duration, 0);
        const AVRational rate = Ost.St->avg_frame_rate;
        if (duration == 0 && Enc && Enc->codec_type == AVMEDIA_TYPE_VIDEO && Enc->time_base.num > 0 &&
            Enc->time_base.den > 0) {
            // Example: an encoder time base of 1/25 and a stream time base of 1/12800 give a
            // duration of 512.
            duration = ff::av_rescale_q(1, Enc->time_base, Ost.St->time_base);
        } else if (duration == 0 && !Enc && Ost.St->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 &&
                   rate.den > 0) {
            // For copies, the frame length is the inverse of the average frame rate; for example,
            // 25/1 gives 1/25 second in the stream's time base.
            duration = ff::av_rescale_q(1, av_inv_q(rate), Ost.St->time_base);
        }
        const std::int64_t end = shown + duration;
        Ost.ContentEnd = Ost.ContentEnd == AV_NOPTS_VALUE ? end : std::max(Ost.ContentEnd, end);
    }
    // A write failure always throws, whatever ExitOnError says.
    const int result = ff::av_interleaved_write_frame(Container, Packet);
    if (result < 0) {
        throw FFmpegException(ErrorText("av_interleaved_write_frame()", result));
    }
}

} // namespace vek
