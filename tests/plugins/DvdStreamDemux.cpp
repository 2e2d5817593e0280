/*
 * Demuxes a plug-in stream with the media libraries. A custom I/O context whose callbacks call
 * DVDStreamRead, DVDStreamSeek and DVDStreamSize feeds the format layer, which probes the streams
 * and then yields packets. Each packet updates the video time span and the audio start and end,
 * and subtitle packets are decoded for their display times. The stream list is taken after the
 * last packet.
 */
#include "tests/plugins/DvdStreamDemux.h"

#include "tests/fixtures/LibAv.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

namespace vektest {

namespace {

// The plug-in's 0 at the stream's end becomes AVERROR_EOF, which the I/O layer expects there.
// Negative plug-in codes such as -EIO pass through unchanged and end the reading as well.
int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    const int n = DVDStreamRead(static_cast<TDVDStream*>(opaque), buffer, size);
    return n == 0 ? AVERROR_EOF : n;
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence)
{
    auto* s = static_cast<TDVDStream*>(opaque);
    // AVSEEK_FORCE can be or-ed into whence and is stripped here. AVSEEK_SIZE only asks for the
    // total size and does not move the position.
    whence &= ~AVSEEK_FORCE;
    return whence == AVSEEK_SIZE ? DVDStreamSize(s) : DVDStreamSeek(s, offset, whence);
}

struct TAvioFree {
    // Frees the context's current buffer, which the I/O layer may have replaced, rather than the
    // pointer first handed to it.
    void operator()(AVIOContext* c) const noexcept
    {
        if (c) {
            av_freep(&c->buffer);
        }
        avio_context_free(&c);
    }
};

} // namespace

int TDemuxResult::Count(const std::string& type) const
{
    return static_cast<int>(std::count_if(Streams.begin(), Streams.end(),
                                          [&](const TDemuxedStream& s) { return s.Type == type; }));
}

TDemuxResult DemuxDvdStream(TDVDStream* stream)
{
    constexpr int bufferSize = 32768;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    if (!buffer) {
        throw std::runtime_error("out of memory");
    }
    std::unique_ptr<AVIOContext, TAvioFree> io(
        avio_alloc_context(buffer, bufferSize, 0, stream, &ReadPacket, nullptr, &SeekPacket));
    if (!io) {
        av_free(buffer);
        throw std::runtime_error("cannot allocate an I/O context");
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        throw std::runtime_error("cannot allocate a format context");
    }
    // With pb set, no URL is opened and all bytes come through the callbacks. input is declared
    // after io, so it is destroyed first, and the format context closes before its I/O context is
    // freed.
    raw->pb = io.get();
    AvCheck(avformat_open_input(&raw, nullptr, nullptr, nullptr), "open DVD stream");
    TInputFormatPtr input(raw);
    AvCheck(avformat_find_stream_info(input.get(), nullptr), "read DVD stream information");

    TDemuxResult result;
    // Subpictures are decoded to read their display times.
    std::map<int, TCodecContextPtr> subtitleDecoders;
    // One decoder per subtitle stream, keyed by stream index. Any decoder that cannot be found or
    // opened makes the whole demux throw.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* par = input->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        TCodecContextPtr context(avcodec_alloc_context3(codec));
        if (!codec || !context || avcodec_parameters_to_context(context.get(), par) < 0 ||
            avcodec_open2(context.get(), codec, nullptr) < 0) {
            throw std::runtime_error("cannot open the subtitle decoder");
        }
        subtitleDecoders[static_cast<int>(i)] = std::move(context);
    }
    // Starting at the extremes lets the first stamped video packet set both values. With no such
    // packet, last stays below first, and the video fields end as 0 and -1.
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    TPacketPtr packet = NewPacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const AVStream* st = input->streams[packet->stream_index];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && packet->pts != AV_NOPTS_VALUE) {
            // Stamps become seconds through the stream's time base: pts 90000 in a 1/90000 time
            // base is 1.0 s.
            const double start = packet->pts * av_q2d(st->time_base);
            first = std::min(first, start);
            last = std::max(last, start + packet->duration * av_q2d(st->time_base));
        }
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && packet->pts != AV_NOPTS_VALUE) {
            const double start = packet->pts * av_q2d(st->time_base);
            // FirstAudio -1 means none yet. AudioFrame is the duration of the earliest-stamped
            // audio packet, not of the first one read.
            if (result.FirstAudio < 0 || start < result.FirstAudio) {
                result.FirstAudio = start;
                result.AudioFrame = packet->duration * av_q2d(st->time_base);
            }
            result.AudioEnd = std::max(result.AudioEnd, start + packet->duration * av_q2d(st->time_base));
        }
        const auto decoder = subtitleDecoders.find(packet->stream_index);
        if (decoder != subtitleDecoders.end()) {
            AVSubtitle sub{};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder->second.get(), &sub, &got, packet.get()) >= 0 && got) {
                // Show and hide times come in milliseconds after the packet's time and are stored
                // in seconds.
                result.Subtitles.push_back({packet->pts * av_q2d(st->time_base), sub.start_display_time / 1000.0,
                                            sub.end_display_time / 1000.0});
                avsubtitle_free(&sub);
            }
        }
        av_packet_unref(packet.get());
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const char* type = av_get_media_type_string(st->codecpar->codec_type);
        result.Streams.push_back({type ? type : "unknown", st->id, avcodec_get_name(st->codecpar->codec_id),
                                  st->codecpar->ch_layout.nb_channels});
    }
    result.VideoSeconds = last > first ? last - first : 0.0;
    result.FirstVideo = last > first ? first : -1.0;
    result.VideoEnd = last > first ? last : -1.0;
    return result;
}

} // namespace vektest
