/*
 * Turns encoder input into muxed packets for one output stream. EncodeAndWrite feeds one audio or
 * video frame to the encoder, or a null frame to flush it. It moves every packet the encoder
 * returns onto the stream's time base, keeps decode times rising, adds the packet sizes to the
 * byte counts and hands each packet to mux_packet. do_subtitle_out encodes one decoded subtitle
 * into one packet, or two for DVB, in a per-thread buffer and muxes them directly.
 */
#include <cstring>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

// Returns the bytes of all packets produced by this call. A null Frame flushes the encoder, and a
// second flush of the same encoder returns 0 instead of throwing.
int TCustomFFmpeg::EncodeAndWrite(TOutputStream& Ost, AVFrame* Frame)
{
    AVCodecContext* enc = Ost.Enc;
    const bool audio = enc->codec_type == AVMEDIA_TYPE_AUDIO;
    const int sent = ff::avcodec_send_frame(enc, Frame);
    if (sent == AVERROR_EOF && !Frame) {
        return 0; // drained already (join segments)
    }
    if (sent < 0) {
        throw FFmpegException(audio ? "Audio encoding failed" : "Video encoding failed");
    }
    // The packet is allocated once per stream and reused for every receive; it is unreferenced
    // after each mux.
    if (!Ost.Encoded) {
        Ost.Encoded.reset(ff::av_packet_alloc());
        if (!Ost.Encoded) {
            throw FFmpegException("av_packet_alloc failed");
        }
    }
    AVPacket* packet = Ost.Encoded.get();
    int bytes = 0;
    while (true) {
        const int result = ff::avcodec_receive_packet(enc, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            throw FFmpegException(audio ? "Audio encoding failed" : "Video encoding failed");
        }
        bytes += packet->size;
        (audio ? AudioSize : VideoSize) += packet->size;
        if (!audio) {
            std::size_t size = 0;
            // The first four bytes of the quality side data are read as the quality value and the
            // fifth as the picture type, hence the size check.
            const std::uint8_t* stats = ff::av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
            if (stats && size >= 5) {
                std::int32_t quality;
                std::memcpy(&quality, stats, sizeof quality);
                Ost.Quality = quality;
                Ost.PictureType = ff::av_get_picture_type_char(static_cast<AVPictureType>(stats[4]));
            }
        }
        // Appends the encoder's stats text to the stream's log file once for each packet received.
        if (Ost.LogFile && enc->stats_out) {
            std::fputs(enc->stats_out, Ost.LogFile);
        }
        ff::av_packet_rescale_ts(packet, enc->time_base, Ost.St->time_base);
        // Example: LastDts 100 and a rescaled dts of 98 give a shift of 3, so dts becomes 101. A
        // pts below that is raised to match, so pts never precedes dts.
        if (packet->dts != AV_NOPTS_VALUE && Ost.LastDts != AV_NOPTS_VALUE && packet->dts <= Ost.LastDts) {
            // A reopened encoder (join mode) starts with its priming delay inside the last segment.
            const std::int64_t shift = Ost.LastDts + 1 - packet->dts;
            packet->dts += shift;
            if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) {
                packet->pts = packet->dts;
            }
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            Ost.LastDts = packet->dts;
        }
        packet->stream_index = Ost.Index;
        mux_packet(OutputFiles[static_cast<size_t>(Ost.FileIndex)], packet, enc, Ost);
        // Leaves the packet empty for the next avcodec_receive_packet in the loop.
        ff::av_packet_unref(packet);
    }
    return bytes;
}

// Pts is in AV_TIME_BASE units and the subtitle's display times are in milliseconds. The start is
// folded into the pts, so the start becomes 0 and the end becomes a length. Example: Pts 5000000,
// start 500 and end 3000 give pts 5500000, end 2500 and start 0 on the first pass.
void TCustomFFmpeg::do_subtitle_out(TOutputStream& Ost, TInputStream& Ist, AVSubtitle* Subtitle, std::int64_t Pts)
{
    if (Pts == AV_NOPTS_VALUE) {
        if (ExitOnError) {
            throw FFmpegException("Subtitle packets must have a pts");
        }
        FFLogger().Log(this, llError, "Subtitle packets must have a pts");
        return;
    }
    // One buffer per worker thread: engines run on their own threads.
    constexpr int BufferSize = 1048576;
    // Allocated on first use in each thread and kept for the thread's lifetime; each encode writes
    // at most BufferSize bytes into it.
    thread_local std::vector<std::uint8_t> buffer;
    if (buffer.empty()) {
        buffer.resize(BufferSize);
    }
    AVCodecContext* enc = Ost.Enc;
    const bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    const int count = dvb ? 2 : 1;
    // Pts is the input stream's clock in µs already.
    (void)Ist;
    const unsigned rects = Subtitle->num_rects;
    for (int i = 0; i < count; ++i) {
        Subtitle->pts = Pts + static_cast<std::int64_t>(Subtitle->start_display_time) * 1000;
        Subtitle->end_display_time -= Subtitle->start_display_time;
        Subtitle->start_display_time = 0;
        if (dvb && i == 1) {
            Subtitle->num_rects = 0; // the second packet clears the display
        }
        const int size = ff::avcodec_encode_subtitle(enc, buffer.data(), BufferSize, Subtitle);
        // num_rects is put back before throwing, so the caller still frees every rect the subtitle
        // had.
        if (size < 0) {
            Subtitle->num_rects = rects;
            throw FFmpegException("Subtitle encoding failed");
        }
        TPacketPtr packet(ff::av_packet_alloc());
        if (!packet || ff::av_new_packet(packet.get(), size) < 0) {
            Subtitle->num_rects = rects;
            throw FFmpegException("Subtitle encoding failed");
        }
        std::memcpy(packet->data, buffer.data(), static_cast<size_t>(size));
        packet->stream_index = Ost.Index;
        // The subtitle pts is in AV_TIME_BASE units and is rescaled to the output stream's time
        // base.
        packet->pts = ff::av_rescale_q(Subtitle->pts, AV_TIME_BASE_Q, Ost.St->time_base);
        if (dvb) {
            // The start is in the pts already (start display time is 0 by now); the clearing
            // packet follows after the display time that is left.
            const std::int64_t shift =
                90LL * (i == 0 ? Subtitle->start_display_time : Subtitle->end_display_time);
            // The 1/90000 base has 90 ticks per millisecond, so a remaining display time of 2500
            // ms gives 225000 ticks.
            packet->pts += ff::av_rescale_q(shift, AVRational{1, 90000}, Ost.St->time_base);
        }
        packet->dts = packet->pts;
        // end_display_time now holds the display length in milliseconds.
        packet->duration = ff::av_rescale_q(Subtitle->end_display_time, AVRational{1, 1000}, Ost.St->time_base);
        mux_packet(OutputFiles[static_cast<size_t>(Ost.FileIndex)], packet.get(), enc, Ost);
    }
    Subtitle->num_rects = rects; // the caller frees them
}

} // namespace vek
