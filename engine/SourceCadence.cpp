#include "engine/SourceCadence.h"

#include <cstdint>
#include <mutex>

#include "engine/EngineTypes.h"
#include "media/CodecLock.h"

namespace vek {

namespace {

constexpr int FramesWanted = 36;         // about nine 3:2 groups
constexpr int MaxPackets = 4000;         // read ahead at most, all streams
constexpr std::int64_t MaxBytes = 16 << 20;

} // namespace

TSourceCadence CadenceOfFrames(const std::vector<int>& RepeatPicts, AVRational ShownRate)
{
    TSourceCadence cadence;
    cadence.ShownRate = ShownRate;
    cadence.Frames = static_cast<int>(RepeatPicts.size());
    bool other = false; // a frame held longer than one repeated field
    for (const int repeat : RepeatPicts) {
        cadence.Repeated += repeat == 1 ? 1 : 0;
        other = other || repeat > 1;
    }
    // 3:2 pulldown repeats a field of every other frame: 4 frames show as 5.
    const bool pattern = cadence.Frames >= 8 && !other && cadence.Repeated * 10 >= cadence.Frames * 4 &&
                         cadence.Repeated * 10 <= cadence.Frames * 6;
    if (pattern && ShownRate.num > 0 && ShownRate.den > 0) {
        cadence.Film = true;
        ff::av_reduce(&cadence.CodedRate.num, &cadence.CodedRate.den, static_cast<std::int64_t>(ShownRate.num) * 4,
                  static_cast<std::int64_t>(ShownRate.den) * 5, INT32_MAX);
    }
    return cadence;
}

TSourceCadence ReadSourceCadence(AVFormatContext* ic, int StreamIndex, std::deque<TPacketPtr>& Packets)
{
    TSourceCadence none;
    const AVStream* st = ic->streams[StreamIndex];
    if (st->codecpar->codec_id != AV_CODEC_ID_MPEG2VIDEO) {
        return none;
    }
    const AVCodec* codec = ff::avcodec_find_decoder(st->codecpar->codec_id);
    TCodecContextPtr dec(codec ? ff::avcodec_alloc_context3(codec) : nullptr);
    TFramePtr frame(ff::av_frame_alloc());
    if (!dec || !frame || ff::avcodec_parameters_to_context(dec.get(), st->codecpar) < 0) {
        return none;
    }
    dec->thread_count = 1;
    {
        std::lock_guard lock(CodecLock());
        if (ff::avcodec_open2(dec.get(), codec, nullptr) < 0) {
            return none;
        }
    }
    std::vector<int> frames; // repeat_pict of each decoded frame
    auto receive = [&] {
        while (ff::avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            frames.push_back(frame->repeat_pict);
            ff::av_frame_unref(frame.get());
        }
    };
    std::int64_t bytes = 0;
    size_t next = 0; // the first packet not yet given to the decoder
    while (static_cast<int>(frames.size()) < FramesWanted) {
        if (next == Packets.size()) {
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
        if (packet->stream_index == StreamIndex) {
            ff::avcodec_send_packet(dec.get(), packet);
            receive();
        }
    }
    if (static_cast<int>(frames.size()) < FramesWanted) {
        ff::avcodec_send_packet(dec.get(), nullptr);
        receive();
    }
    TSourceCadence cadence = CadenceOfFrames(frames, dec->framerate);
    cadence.StreamIndex = StreamIndex;
    {
        std::lock_guard lock(CodecLock());
        ff::avcodec_close(dec.get());
    }
    return cadence;
}

} // namespace vek
