/*
 * Finds out how an MPEG-2 video stream's coded frames are shown, by decoding its first pictures.
 * ReadSourceCadence reads packets ahead into the caller's queue and decodes up to FramesWanted
 * frames of the one stream. It passes each frame's repeat_pict to CadenceOfFrames, which
 * recognises soft pulldown and derives the coded rate. At NTSC rates, and only when asked, the
 * same frames also go through an idet filter graph held by TRepeatedFieldCounter. TelecinedFields
 * judges that count only when no soft pulldown was found. The probe decoder is opened and closed
 * under CodecLock.
 */
#include "engine/SourceCadence.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <mutex>

#include "engine/EngineTypes.h"
#include "engine/OptionValues.h"
#include "media/CodecLock.h"
#include "media/FilterLibrary.h"

namespace vek {

namespace {

constexpr int FramesWanted = 36;         // about nine 3:2 groups
constexpr int MaxPackets = 4000;         // read ahead at most, all streams
// 16 << 20 bytes is 16 MiB. It counts only the packet bytes this probe reads itself, not packets
// the caller had already queued.
constexpr std::int64_t MaxBytes = 16 << 20;

// Counts the frames in which idet finds a field repeated from the frame before.
class TRepeatedFieldCounter {
public:
    // Freeing works whether or not Open ran, since avfilter_graph_free accepts a null graph.
    ~TRepeatedFieldCounter() { ff::avfilter_graph_free(&graph_); }

    void Add(AVFrame* frame)
    {
        // The graph is built from the first frame's size and pixel format. Once any step has
        // failed, every later frame is ignored and Finish reports the count reached so far.
        if (failed_ || (!graph_ && !Open(frame))) {
            return;
        }
        // The buffer source was declared with a 1/25 time base, so frames get the consecutive
        // stamps 0, 1, 2 and so on, whatever their own timing.
        frame->pts = next_++;
        // KEEP_REF leaves the caller's frame referenced, because the caller unreferences it itself
        // after Add returns.
        if (ff::av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            failed_ = true;
            return;
        }
        Drain();
    }
    int Finish()
    {
        // A null frame marks the end of the stream, so idet hands out the frames it still holds
        // and they are counted too.
        if (graph_ && !failed_ && ff::av_buffersrc_add_frame_flags(source_, nullptr, 0) >= 0) {
            Drain();
        }
        return repeated_;
    }

private:
    // Builds buffer -> idet -> buffersink. The || chain stops at the first step that fails and
    // records that failure in failed_.
    bool Open(const AVFrame* frame)
    {
        graph_ = ff::avfilter_graph_alloc();
        const AVFilter* buffer = ff::avfilter_get_by_name("buffer");
        const AVFilter* idet = ff::avfilter_get_by_name("idet");
        const AVFilter* sink = ff::avfilter_get_by_name("buffersink");
        AVFilterContext* detector = nullptr;
        const std::string args = FormatText("video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", frame->width,
                                            frame->height, frame->format);
        failed_ = !graph_ || !buffer || !idet || !sink ||
                  ff::avfilter_graph_create_filter(&source_, buffer, "src", args.c_str(), nullptr, graph_) < 0 ||
                  ff::avfilter_graph_create_filter(&detector, idet, "idet", nullptr, nullptr, graph_) < 0 ||
                  ff::avfilter_graph_create_filter(&sink_, sink, "out", nullptr, nullptr, graph_) < 0 ||
                  ff::avfilter_link(source_, 0, detector, 0) < 0 || ff::avfilter_link(detector, 0, sink_, 0) < 0 ||
                  ff::avfilter_graph_config(graph_, nullptr) < 0;
        return !failed_;
    }
    void Drain()
    {
        TFramePtr out(ff::av_frame_alloc());
        // Pulls every frame that is ready. The loop ends when the sink returns a negative code
        // because it has none left.
        while (out && ff::av_buffersink_get_frame(sink_, out.get()) >= 0) {
            const AVDictionaryEntry* e = ff::av_dict_get(out->metadata, "lavfi.idet.repeated.current_frame", nullptr, 0);
            // idet tags each frame it outputs with which field, if any, repeats the frame before.
            // Any value other than "neither" counts once.
            if (e && std::strcmp(e->value, "neither") != 0) {
                ++repeated_;
            }
            ff::av_frame_unref(out.get());
        }
    }

    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::int64_t next_ = 0;
    int repeated_ = 0;
    bool failed_ = false;
};

} // namespace

// Example: 36 frames with 12 repeated fields give 120 >= 108 and 120 <= 180, so they count as
// telecined. Fewer than 20 frames never count.
bool TelecinedFields(int Frames, int RepeatedFields)
{
    // 3:2 telecine shows a field of the frame before in two frames of every five.
    return Frames >= 20 && RepeatedFields * 10 >= Frames * 3 && RepeatedFields * 10 <= Frames * 5;
}

TSourceCadence CadenceOfFrames(const std::vector<int>& RepeatPicts, AVRational ShownRate)
{
    TSourceCadence cadence;
    cadence.ShownRate = ShownRate;
    cadence.Frames = static_cast<int>(RepeatPicts.size());
    bool other = false; // a frame held longer than one repeated field
    for (const int repeat : RepeatPicts) {
        // Only repeat_pict 1 counts as a repeated field. Any larger value marks the sequence as
        // something other than 3:2 pulldown.
        cadence.Repeated += repeat == 1 ? 1 : 0;
        other = other || repeat > 1;
    }
    // 3:2 pulldown repeats a field of every other frame: 4 frames show as 5.
    const bool pattern = cadence.Frames >= 8 && !other && cadence.Repeated * 10 >= cadence.Frames * 4 &&
                         cadence.Repeated * 10 <= cadence.Frames * 6;
    // Example: 36 frames, 18 with repeat_pict 1 and none above it. 180 lies within [144, 216], so
    // this is film. At 30000/1001 shown, 120000/5005 reduces to a coded rate of 24000/1001.
    if (pattern && ShownRate.num > 0 && ShownRate.den > 0) {
        cadence.Film = true;
        ff::av_reduce(&cadence.CodedRate.num, &cadence.CodedRate.den, static_cast<std::int64_t>(ShownRate.num) * 4,
                  static_cast<std::int64_t>(ShownRate.den) * 5, INT32_MAX);
    }
    return cadence;
}

TSourceCadence ReadSourceCadence(AVFormatContext* ic, int StreamIndex, std::deque<TPacketPtr>& Packets,
                                 bool DetectTelecine)
{
    TSourceCadence none;
    const AVStream* st = ic->streams[StreamIndex];
    // Any codec other than MPEG-2 returns a cadence with StreamIndex -1, and nothing is read.
    if (st->codecpar->codec_id != AV_CODEC_ID_MPEG2VIDEO) {
        return none;
    }
    const AVCodec* codec = ff::avcodec_find_decoder(st->codecpar->codec_id);
    TCodecContextPtr dec(codec ? ff::avcodec_alloc_context3(codec) : nullptr);
    TFramePtr frame(ff::av_frame_alloc());
    if (!dec || !frame || ff::avcodec_parameters_to_context(dec.get(), st->codecpar) < 0) {
        return none;
    }
    // A single thread, so the short probe starts no worker threads.
    dec->thread_count = 1;
    {
        std::lock_guard lock(CodecLock());
        if (ff::avcodec_open2(dec.get(), codec, nullptr) < 0) {
            return none;
        }
    }
    std::vector<int> frames; // repeat_pict of each decoded frame
    std::unique_ptr<TRepeatedFieldCounter> fields;
    std::string noFilters;
    // 3:2 telecine exists only at NTSC's 29.97: other streams neither need idet nor load the
    // filter library for it.
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    // Example: 30000/1001 gives 1.0 and 2997/100 about 0.99999, both within 1%. 25/1 gives about
    // 0.83 and is left out.
    const bool ntsc = rate.num > 0 && rate.den > 0 && std::fabs(av_q2d(rate) * 1001.0 / 30000.0 - 1.0) < 0.01;
    if (DetectTelecine && ntsc && LoadFilterLibrary(noFilters)) {
        fields = std::make_unique<TRepeatedFieldCounter>();
    }
    // Takes every frame the decoder has ready after each packet, recording its repeat_pict before
    // the frame is released.
    auto receive = [&] {
        while (ff::avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            frames.push_back(frame->repeat_pict);
            if (fields) {
                fields->Add(frame.get());
            }
            ff::av_frame_unref(frame.get());
        }
    };
    std::int64_t bytes = 0;
    // Packets the caller had already queued are decoded first. New ones are appended, and every
    // packet stays in the queue for the transcode loop.
    size_t next = 0; // the first packet not yet given to the decoder
    while (static_cast<int>(frames.size()) < FramesWanted) {
        if (next == Packets.size()) {
            // The caps are checked only before a new packet would be read, so queued packets are
            // always used up first.
            if (static_cast<int>(Packets.size()) >= MaxPackets || bytes >= MaxBytes) {
                break;
            }
            TPacketPtr packet(ff::av_packet_alloc());
            if (!packet || ff::av_read_frame(ic, packet.get()) < 0) {
                break; // the end, or an error the loop meets again when it reads on
            }
            bytes += packet->size;
            Packets.push_back(std::move(packet));
        }
        const AVPacket* packet = Packets[next++].get();
        // Packets of other streams stay queued but are not decoded.
        if (packet->stream_index == StreamIndex) {
            ff::avcodec_send_packet(dec.get(), packet);
            receive();
        }
    }
    // When the input ended or a cap was reached, a null packet flushes out the frames the decoder
    // still delays. Once all 36 frames are in hand, the flush is skipped.
    if (static_cast<int>(frames.size()) < FramesWanted) {
        ff::avcodec_send_packet(dec.get(), nullptr);
        receive();
    }
    // The decoder's frame rate is the rate the display flags show at.
    TSourceCadence cadence = CadenceOfFrames(frames, dec->framerate);
    cadence.StreamIndex = StreamIndex;
    // idet is consulted only when soft pulldown was not found. A telecined result gives the same
    // 4/5 coded rate.
    if (fields && !cadence.Film) {
        cadence.RepeatedFields = fields->Finish();
        const AVRational shown = dec->framerate;
        if (TelecinedFields(cadence.Frames, cadence.RepeatedFields) && shown.num > 0 && shown.den > 0) {
            cadence.Telecined = true;
            ff::av_reduce(&cadence.CodedRate.num, &cadence.CodedRate.den, static_cast<std::int64_t>(shown.num) * 4,
                          static_cast<std::int64_t>(shown.den) * 5, INT32_MAX);
        }
    }
    {
        std::lock_guard lock(CodecLock());
        // Closed under the same lock it was opened with. TCodecContextPtr then frees the context.
        ff::avcodec_close(dec.get());
    }
    return cadence;
}

} // namespace vek
