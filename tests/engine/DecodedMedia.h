/*
 * DecodeAll opens a file and sets up one decoder for each of video and audio: the first stream of
 * that type whose decoder opens. It feeds each packet to its stream's decoder and drains the ready
 * frames after every send. At the end it sends a null packet to each decoder and drains once more.
 * Results are gathered per media type in TDecoded's map. The decoder contexts are freed before the
 * input is closed.
 */
#pragma once
// What an engine test's output holds, decoded to its end with the libraries.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/EngineTypes.h"
#include "engine/TranscodeTables.h"
#include "media/FFmpegApi.h"

namespace vektest {

struct TDecodedStream {
    int Frames = 0;       // pictures, or audio samples per channel
    // Counts both rejected packets and decoding errors reported while receiving.
    int Errors = 0;
    double FirstTime = -1; // s
    // The latest timestamp plus frame length over all frames, not the last frame's end in decode
    // order.
    double EndTime = 0;    // s, end of the last frame
    int Width = 0;
    int Height = 0;
    int SampleRate = 0;
    int Channels = 0;
    // avg_frame_rate, or r_frame_rate when that is unset; 0 when the rate's denominator is 0.
    double FrameRate = 0;
};

struct TDecoded {
    std::map<AVMediaType, TDecodedStream> Streams;
    // The container's own duration in seconds, or 0 when it is unknown or not positive.
    double Duration = 0;
};

// Decodes the first video and audio streams of a file to their ends.
inline TDecoded DecodeAll(const std::filesystem::path& path)
{
    AVFormatContext* ic = nullptr;
    // Only a failure to open throws; later failures are counted or skipped.
    if (ff::avformat_open_input(&ic, path.string().c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path.string());
    }
    TDecoded decoded;
    // The result is ignored; the call is made for the codec parameters and frame rates it fills
    // in.
    ff::avformat_find_stream_info(ic, nullptr);
    decoded.Duration = ic->duration > 0 ? static_cast<double>(ic->duration) / AV_TIME_BASE : 0;
    std::map<int, vek::TCodecContextPtr> decoders;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVCodecParameters* par = ic->streams[i]->codecpar;
        // Also skips any later stream of a type that is already set up, so each type is decoded
        // from one stream only.
        if ((par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) ||
            decoded.Streams.count(par->codec_type)) {
            continue;
        }
        const AVCodec* codec = ff::avcodec_find_decoder(par->codec_id);
        vek::TCodecContextPtr context(ff::avcodec_alloc_context3(codec));
        ff::avcodec_parameters_to_context(context.get(), par);
        // Lets the decoder read packet timestamps in the stream's time base.
        context->pkt_timebase = ic->streams[i]->time_base;
        if (ff::avcodec_open2(context.get(), codec, nullptr) < 0) {
            continue;
        }
        // The entry is created only after the decoder opens, so a stream that fails leaves its
        // type free for a later stream.
        TDecodedStream& stream = decoded.Streams[par->codec_type];
        const AVRational rate = ic->streams[i]->avg_frame_rate.num ? ic->streams[i]->avg_frame_rate
                                                                   : ic->streams[i]->r_frame_rate;
        stream.FrameRate = rate.den ? av_q2d(rate) : 0;
        decoders[static_cast<int>(i)] = std::move(context);
    }
    vek::TPacketPtr packet(ff::av_packet_alloc());
    vek::TFramePtr frame(ff::av_frame_alloc());
    // Drains the decoder: EAGAIN means it needs more input, and EOF means a flushed decoder is
    // empty.
    auto receive = [&](int index) {
        AVCodecContext* context = decoders[index].get();
        const AVRational tb = ic->streams[index]->time_base;
        TDecodedStream& stream = decoded.Streams[context->codec_type];
        while (true) {
            const int result = ff::avcodec_receive_frame(context, frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                break;
            }
            if (result < 0) {
                ++stream.Errors;
                break;
            }
            const std::int64_t ts = frame->best_effort_timestamp;
            // Frames without a timestamp get -1 and do not set FirstTime.
            const double time = ts == AV_NOPTS_VALUE ? -1 : static_cast<double>(ts) * av_q2d(tb);
            if (stream.FirstTime < 0 && time >= 0) {
                stream.FirstTime = time;
            }
            if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++stream.Frames;
                stream.Width = frame->width;
                stream.Height = frame->height;
                // For example, a picture at 2.96 s at 25 a second ends at 3.00 s.
                stream.EndTime = std::max(stream.EndTime, time + (stream.FrameRate > 0 ? 1 / stream.FrameRate : 0));
            } else {
                stream.Frames += frame->nb_samples;
                stream.SampleRate = frame->sample_rate;
                stream.Channels = frame->ch_layout.nb_channels;
                // For example, 1152 samples at 48000 Hz last 0.024 s.
                stream.EndTime =
                    std::max(stream.EndTime, time + static_cast<double>(frame->nb_samples) / frame->sample_rate);
            }
            // Releases the frame's data so the same frame can take the next result.
            ff::av_frame_unref(frame.get());
        }
    };
    while (ff::av_read_frame(ic, packet.get()) >= 0) {
        const int index = packet->stream_index;
        if (decoders.count(index)) {
            // A rejected packet is counted, but the decoder is still drained.
            if (ff::avcodec_send_packet(decoders[index].get(), packet.get()) < 0) {
                ++decoded.Streams[decoders[index]->codec_type].Errors;
            }
            receive(index);
        }
        ff::av_packet_unref(packet.get());
    }
    // A null packet starts draining, so frames still held inside the decoder come out before EOF.
    for (auto& [index, context] : decoders) {
        ff::avcodec_send_packet(context.get(), nullptr);
        receive(index);
    }
    // Frees the decoder contexts before the input that their streams belong to is closed.
    decoders.clear();
    ff::avformat_close_input(&ic);
    return decoded;
}

} // namespace vektest
