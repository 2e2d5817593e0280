/*
 * Routes packets read from input streams to their outputs in two stages. route_input_packet keeps
 * each stream's clocks Pts and NextPts in AV_TIME_BASE units and decodes when needed. It drops
 * what lies before the start time and wraps each frame, copied packet or subtitle in a TLoopWork
 * handed to DeliverWork; a null packet drains the decoder and ends with an lwDrain item.
 * DoLoopWork takes those items and records the item's time as the stream's OutputPts. It then
 * sends frames to pictures or audio outputs, packets to CopyPacket, subtitles to their encoders
 * and the burner, and drains to DrainEncoders.
 */
#include <cstdint>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"

namespace vek {

namespace {

// The stream's frame for decoding into, made once.
AVFrame* DecodedFrame(TInputStream& Ist)
{
    // Throws rather than returning null, so callers need no check.
    if (!Ist.Decoded) {
        Ist.Decoded.reset(ff::av_frame_alloc());
        if (!Ist.Decoded) {
            throw FFmpegException("av_frame_alloc failed");
        }
    }
    return Ist.Decoded.get();
}

// Frame duration in µs from the stream's rate, for streams whose packets carry none.
std::int64_t VideoFrameMicros(const AVStream* st)
{
    // The average rate is preferred, with the real base rate as the fallback. Example: 25/1 gives
    // 40000. The result is 0 when neither rate is known, and the clock then does not move.
    const AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    return rate.num ? ff::av_rescale_q(1, AVRational{rate.den, rate.num}, AV_TIME_BASE_Q) : 0;
}

// The stream's clock after one decoded frame.
void AdvanceNextPts(TInputStream& Ist, const AVFrame* Frame)
{
    const AVMediaType type = Ist.St->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO && Frame->sample_rate > 0) {
        // Example: 1024 samples at 48000 Hz add 21333 µs; the integer division drops the remainder
        // on each frame.
        Ist.NextPts += static_cast<std::int64_t>(1000000) * Frame->nb_samples / Frame->sample_rate;
    } else if (type == AVMEDIA_TYPE_VIDEO) {
        // A frame's packet duration takes precedence over the stream rate.
        Ist.NextPts += Frame->pkt_duration > 0 ? ff::av_rescale_q(Frame->pkt_duration, Ist.St->time_base, AV_TIME_BASE_Q)
                                               : VideoFrameMicros(Ist.St);
    }
}

// A decoded frame of an input read from a seek that lies before the start: a picture whose
// middle is before it, sound that ends before it (the key picture the seek lands on comes
// earlier than the start; the partly earlier sound block is the sound path's to cut).
bool BeforeSoughtStart(const TInputStream& Ist)
{
    if (!Ist.FromSeek || Ist.Pts == AV_NOPTS_VALUE) {
        return false;
    }
    // Callers have already advanced NextPts past the frame, so it marks the frame's end. Example:
    // a picture at -40000 with NextPts 0 has its middle at -20000 and is dropped, while one at
    // -10000 with NextPts 30000 has its middle at 10000 and is kept.
    return Ist.St->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? Ist.Pts + (Ist.NextPts - Ist.Pts) / 2 < 0
                                                                : Ist.NextPts <= 0;
}

} // namespace

void TCustomFFmpeg::CopyPacket(TOutputStream& Ost, TInputStream& Ist, const AVPacket* Packet)
{
    // A copy starts on a key packet: earlier non-key packets are dropped unless
    // CopyInitialNonKeyframes is set. FrameNumber counts only packets written, so this check holds
    // until the first one.
    if (Ost.FrameNumber == 0 && !(Packet->flags & AV_PKT_FLAG_KEY) && !CopyInitialNonKeyframes) {
        return;
    }
    const AVRational inTb = Ist.St->time_base;
    const AVRational outTb = Ost.St->time_base;
    // StartTime is subtracted from every timestamp. Example: StartTime 2000000 and an output time
    // base of 1/1000 give 2000, so an input pts of 270000 at 1/90000 becomes 3000 - 2000 = 1000.
    const std::int64_t outStart = ff::av_rescale_q(StartTime, AV_TIME_BASE_Q, outTb);
    // The stream's packet is reused (copied streams have no encoder packets to share it with).
    if (!Ost.Encoded) {
        Ost.Encoded.reset(ff::av_packet_alloc());
    }
    AVPacket* out = Ost.Encoded.get();
    if (out) {
        ff::av_packet_unref(out); // left over when a write failed
    }
    if (!out || ff::av_packet_ref(out, Packet) < 0) {
        throw FFmpegException("av_packet_ref failed");
    }
    const AVMediaType type = Ost.Enc->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO) {
        AudioSize += Packet->size;
    } else if (type == AVMEDIA_TYPE_VIDEO) {
        VideoSize += Packet->size;
        Ost.SyncOpts += 1;
    }
    out->pts = Packet->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(Packet->pts, inTb, outTb) - outStart;
    // A missing dts is taken from the stream's OutputPts, the time DoLoopWork recorded for this
    // item.
    out->dts = (Packet->dts == AV_NOPTS_VALUE ? ff::av_rescale_q(Ist.OutputPts, AV_TIME_BASE_Q, outTb)
                                              : ff::av_rescale_q(Packet->dts, inTb, outTb)) -
               outStart;
    if (out->pts == AV_NOPTS_VALUE) {
        // Program streams leave packets without any time stamp; the muxers now require one.
        out->pts = out->dts;
    }
    out->duration = ff::av_rescale_q(Packet->duration, inTb, outTb);
    out->stream_index = Ost.Index;
    // A null encoder tells mux_packet that this is a copy.
    mux_packet(OutputFiles[static_cast<size_t>(Ost.FileIndex)], out, nullptr, Ost);
    ff::av_packet_unref(out);
    ++Ost.FrameNumber;
}

// Flushes every opened encoder fed by this input stream. Audio goes through FlushAudio. Video with
// a filter graph first gets end of stream on its buffer source and then has its filters flushed;
// it is skipped altogether when that signal fails. Other media types get no null frame here.
void TCustomFFmpeg::DrainEncoders(int IstIndex)
{
    for (TOutputStream& ost : Tables.OutputStreams) {
        if (ost.SourceIndex != IstIndex || !ost.EncodingNeeded || !ost.EncoderOpened) {
            continue;
        }
        AVCodecContext* enc = ost.Enc;
        if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
            FlushAudio(ost);
        } else if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (ost.Graph) {
                if (ff::av_buffersrc_add_frame_flags(ost.GraphSource, nullptr, 0) < 0) {
                    continue;
                }
                FlushVideoFilters(ost, Tables.InputStreams[static_cast<size_t>(IstIndex)]);
            }
        } else {
            continue;
        }
        // A null frame makes EncodeAndWrite drain the encoder, and a later drain of the same
        // stream returns 0.
        EncodeAndWrite(ost, nullptr);
    }
}

// Returns false when decoding fails or the media type cannot be routed. Otherwise it returns true,
// including when the packet is dropped before the start time.
bool TCustomFFmpeg::route_input_packet(int IstIndex, const AVPacket* Packet)
{
    TInputStream& ist = Tables.InputStreams[static_cast<size_t>(IstIndex)];
    const AVRational tb = ist.St->time_base;
    const AVMediaType type = ist.St->codecpar->codec_type;
    // The first packet seeds NextPts from Pts. A packet dts then resets both clocks, so decoded
    // frames are placed from there.
    if (ist.NextPts == AV_NOPTS_VALUE) {
        ist.NextPts = ist.Pts;
    }
    if (Packet && Packet->dts != AV_NOPTS_VALUE) {
        ist.Pts = ist.NextPts = ff::av_rescale_q(Packet->dts, tb, AV_TIME_BASE_Q);
    }
    TLoopWork work;
    work.IstIndex = IstIndex;

    if (!Packet) {
        // Subtitle decoders are not drained, and the lwDrain item is delivered even when no frame
        // was decoded.
        if (ist.DecodingNeeded && ist.DecoderOpened && type != AVMEDIA_TYPE_SUBTITLE) {
            ff::avcodec_send_packet(ist.Decoder.get(), nullptr);
            AVFrame* frame = DecodedFrame(ist);
            while (ff::avcodec_receive_frame(ist.Decoder.get(), frame) >= 0) {
                // Frames the decoder held back take their own places on the stream's clock.
                ist.Pts = ist.NextPts;
                AdvanceNextPts(ist, frame);
                if ((StartTime == 0 || ist.Pts >= StartTime) && !BeforeSoughtStart(ist)) {
                    work.Kind = lwFrame;
                    work.Pts = ist.Pts;
                    work.Frame = frame;
                    DeliverWork(work);
                }
                // The frame is unreferenced right after DeliverWork returns, so whatever takes it
                // must be done with it, or hold its own reference, by then.
                ff::av_frame_unref(frame);
                ist.Pts = ist.NextPts;
            }
        }
        work.Kind = lwDrain;
        work.Pts = ist.Pts;
        work.Frame = nullptr;
        DeliverWork(work);
        return true;
    }

    ist.Pts = ist.NextPts;
    if (RateEmulation) {
        PaceToRealTime(ist);
    }
    // Only packets whose time is at or past StartTime produce work; a StartTime of 0 lets
    // everything through.
    const bool output = StartTime == 0 || ist.Pts >= StartTime;
    work.Pts = ist.Pts;
    if (!ist.DecodingNeeded) {
        if (type == AVMEDIA_TYPE_AUDIO) {
            const AVCodecParameters* par = ist.St->codecpar;
            // Copied audio moves the clock by the packet's duration, or else by one codec frame;
            // for example, 1152 samples at 44100 Hz add 26122 µs.
            if (Packet->duration > 0) {
                ist.NextPts += ff::av_rescale_q(Packet->duration, tb, AV_TIME_BASE_Q);
            } else if (par->sample_rate > 0) {
                ist.NextPts += static_cast<std::int64_t>(1000000) * par->frame_size / par->sample_rate;
            }
        } else if (type == AVMEDIA_TYPE_VIDEO) {
            ist.NextPts += Packet->duration > 0 ? ff::av_rescale_q(Packet->duration, tb, AV_TIME_BASE_Q)
                                                : VideoFrameMicros(ist.St);
        }
        if (output) {
            work.Kind = lwCopy;
            // The queue may take the packet over: the loop is done with it after this.
            work.Packet = const_cast<AVPacket*>(Packet);
            DeliverWork(work);
        }
        return true;
    }

    if (type == AVMEDIA_TYPE_SUBTITLE) {
        // Freed here unless the queue took it (which leaves it empty).
        struct TSubtitleRelease {
            AVSubtitle& Subtitle;
            ~TSubtitleRelease() { ff::avsubtitle_free(&Subtitle); }
        } release{work.Subtitle};
        // got stays 0 when the packet completes no subtitle, and then nothing is delivered.
        int got = 0;
        if (ff::avcodec_decode_subtitle2(ist.Decoder.get(), &work.Subtitle, &got, const_cast<AVPacket*>(Packet)) < 0) {
            // The release still frees whatever the decoder filled in.
            return false;
        }
        if (got && output) {
            work.Kind = lwSubtitle;
            // Drawn into the picture from its own time on, when it is the burned one.
            work.SubtitleAt = Packet->pts != AV_NOPTS_VALUE ? ff::av_rescale_q(Packet->pts, tb, AV_TIME_BASE_Q)
                                                             : ist.Pts;
            DeliverWork(work);
        }
        return true;
    }
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) {
        return false;
    }
    if (ff::avcodec_send_packet(ist.Decoder.get(), Packet) < 0) {
        return false;
    }
    AVFrame* frame = DecodedFrame(ist);
    while (true) {
        const int result = ff::avcodec_receive_frame(ist.Decoder.get(), frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            return false;
        }
        // NextPts advances before the start check, so BeforeSoughtStart sees this frame's end.
        AdvanceNextPts(ist, frame);
        if (output && !BeforeSoughtStart(ist)) {
            work.Kind = lwFrame;
            work.Pts = ist.Pts;
            work.Frame = frame;
            DeliverWork(work);
        }
        ff::av_frame_unref(frame);
        // Pts moves to the next frame's start, so several frames decoded from one packet take
        // consecutive places.
        ist.Pts = ist.NextPts;
    }
    return true;
}

// Progress and error items touch no stream. Every other item first advances the burn read clock
// and sets the stream's OutputPts to the item's time, which CopyPacket and SyncClock read.
void TCustomFFmpeg::DoLoopWork(TLoopWork& Work)
{
    if (Work.Kind == lwPacketEnd) {
        const std::int64_t now = ff::av_gettime_relative();
        // av_gettime_relative counts microseconds, so ProgressInterval is compared in that unit,
        // and at most one report goes out per interval.
        if (now - Tables.LastReportClock > ProgressInterval) {
            Tables.LastReportClock = now;
            ReportProgress(false, Work.FileIndex);
        }
        return;
    }
    if (Work.Kind == lwError) {
        if (Work.Fatal) {
            throw FFmpegException(Work.Text);
        }
        if (Verbose >= 0) {
            FFLogger().Log(this, llVerbose, Work.Text);
        }
        return;
    }
    TInputStream& ist = Tables.InputStreams[static_cast<size_t>(Work.IstIndex)];
    AdvanceBurnReadClock(Work.IstIndex, Work.Pts);
    ist.OutputPts = Work.Pts;
    switch (Work.Kind) {
    case lwFrame: {
        const AVMediaType type = ist.St->codecpar->codec_type;
        // While a subtitle stream is being burned in, pictures are held rather than delivered at
        // once.
        if (type == AVMEDIA_TYPE_VIDEO && Tables.BurnSourceIndex >= 0) {
            HoldPicture(Work.IstIndex, Work.Frame, Work.Pts);
        } else if (type == AVMEDIA_TYPE_VIDEO) {
            DeliverPicture(Work.IstIndex, Work.Frame);
        } else {
            for (TOutputStream& ost : Tables.OutputStreams) {
                if (ost.SourceIndex == Work.IstIndex && ost.EncodingNeeded) {
                    do_audio_out(ost, ist, Work.Frame);
                }
            }
        }
        break;
    }
    case lwCopy:
        for (TOutputStream& ost : Tables.OutputStreams) {
            if (ost.SourceIndex == Work.IstIndex && ost.StreamCopy) {
                CopyPacket(ost, ist, Work.Packet);
            }
        }
        break;
    case lwSubtitle:
        for (TOutputStream& ost : Tables.OutputStreams) {
            if (ost.SourceIndex == Work.IstIndex && ost.EncodingNeeded) {
                // Encoding runs before the burner takes the rects. do_subtitle_out restores
                // num_rects and does not free them, so they are still there.
                do_subtitle_out(ost, ist, &Work.Subtitle, Work.Pts);
            }
        }
        if (Work.IstIndex == Tables.BurnSourceIndex) {
            SubtitleBurner.Add(Work.Subtitle, Work.SubtitleAt); // takes the rects over
        }
        break;
    case lwDrain:
        if (ist.St->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ReleaseHeldPictures(INT64_MAX); // the input is read to its end
        }
        // Pictures are released before draining, so none is still held when the encoders get their
        // null frame.
        DrainEncoders(Work.IstIndex);
        break;
    default:
        break;
    }
}

// With no sync stream, or with the source itself as the sync stream, the clock is the OutputPts
// that DoLoopWork last recorded for the output's source. Any other sync stream gives that stream's
// read-side Pts instead.
std::int64_t TCustomFFmpeg::SyncClock(const TOutputStream& Ost) const
{
    if (Ost.SyncIndex < 0 || Ost.SyncIndex == Ost.SourceIndex) {
        return Tables.InputStreams[static_cast<size_t>(Ost.SourceIndex)].OutputPts;
    }
    // Another stream's clock as it is now: such runs keep to one stage.
    return Tables.InputStreams[static_cast<size_t>(Ost.SyncIndex)].Pts;
}

} // namespace vek
