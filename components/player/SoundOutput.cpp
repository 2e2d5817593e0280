// Sound: SDL's audio callback pulls decoded signed 16-bit samples from here, decoding
// packets of the audio queue as it needs them; it never waits for packets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/player/PlaybackEngine.h"
#include "components/player/WaveformDisplay.h"
#include "media/LogLevel.h"

namespace vek {

namespace {

// Zero bytes played whenever no decoded sound is ready, so the callback can always fill its
// request.
constexpr int SilenceBytes = 1024;
const std::uint8_t Silence[SilenceBytes] = {};

std::string SampleFormatName(int format)
{
    const char* name = ff::av_get_sample_fmt_name(static_cast<AVSampleFormat>(format));
    // av_get_sample_fmt_name gives null for an unknown format; the log text then reads "none".
    return name ? name : "none";
}

} // namespace

// SDL hands back the opaque pointer it was given at open time; it must be this engine.
void TPlaybackEngine::AudioCallbackEntry(void* opaque, Uint8* stream, int len)
{
    static_cast<TPlaybackEngine*>(opaque)->AudioCallback(stream, len);
}

void TPlaybackEngine::AudioCallback(Uint8* stream, int len)
{
    {
        std::lock_guard lock(audioMutex_);
        // Stamps, in microseconds, when this callback began filling.
        audioCallbackTime_ = std::llround(Now() * 1e6);
    }
    // Only this thread changes the buffer fill; the others read it under audioMutex_.
    while (len > 0) {
        // The current buffer is used up, so decode the next frame or fall back to silence before
        // copying more.
        if (audioBufIndex_ >= audioBufSize_) {
            double pts = 0;
            const int size = DecodeAudioFrame(pts);
            // On abort the rest of the request is zeroed and nothing else changes, so no clock or
            // counter moves after shutdown begins.
            if (audioq_.Aborted()) {
                std::memset(stream, 0, static_cast<size_t>(len));
                return;
            }
            std::lock_guard lock(audioMutex_);
            // No frame (paused, queue empty or aborted decode): 1024 bytes of silence, marked
            // silent so they are not counted in audioBytesPlayed_.
            if (size < 0) {
                audioBuf_ = Silence;
                audioBufSize_ = SilenceBytes;
                audioBufSilent_ = true;
            } else {
                // Copies the samples into the circular sampleArray_ in pieces that stop at its
                // end; e.g. 10 slots left and 30 samples go in as 10 then 20, leaving the index at
                // 20.
                if (showAudio_) {
                    const auto* samples = reinterpret_cast<const std::int16_t*>(audioBuf_);
                    int count = size / 2;
                    while (count > 0) {
                        const int chunk = std::min(count, SampleArraySize - sampleArrayIndex_);
                        std::memcpy(&sampleArray_[static_cast<size_t>(sampleArrayIndex_)], samples,
                                    static_cast<size_t>(chunk) * 2);
                        samples += chunk;
                        count -= chunk;
                        sampleArrayIndex_ = (sampleArrayIndex_ + chunk) % SampleArraySize;
                    }
                }
                // The clock moves to the end of this buffer: 4096 bytes of stereo at 44100 Hz add
                // 4096 / (2 * 2 * 44100), about 0.023 s, to the frame's start pts.
                audioClock_ = pts + static_cast<double>(size) / (2.0 * audioChannels_ * audioRate_);
                audioBufSize_ = size;
                audioBufSilent_ = false;
            }
            audioBufIndex_ = 0;
        }
        // Takes no more than the request still needs, and no more than the buffer still holds.
        const int chunk = std::min(audioBufSize_ - audioBufIndex_, len);
        const std::uint8_t* source = audioBuf_ + audioBufIndex_;
        const int volume = host_.AudioVolume();
        // Muted or zero volume gives zeros; full volume copies; otherwise SDL_MixAudioFormat adds
        // the scaled source onto the output, so the output is zeroed first.
        if (host_.Mute() || volume <= 0) {
            std::memset(stream, 0, static_cast<size_t>(chunk));
        } else if (volume >= SDL_MIX_MAXVOLUME) {
            std::memcpy(stream, source, static_cast<size_t>(chunk));
        } else {
            std::memset(stream, 0, static_cast<size_t>(chunk));
            ff::SDL_MixAudioFormat(stream, source, AUDIO_S16SYS, static_cast<Uint32>(chunk), volume);
        }
        len -= chunk;
        stream += chunk;
        // The index moves under the mutex because other threads read the fill; silent bytes are
        // left out of audioBytesPlayed_.
        std::lock_guard lock(audioMutex_);
        audioBufIndex_ += chunk;
        if (!audioBufSilent_) {
            audioBytesPlayed_ += chunk;
        }
    }
}

// Puts the frame into audioBuf_ as interleaved 16-bit samples at the output channel count and
// rate; returns the byte count, or -1 when no converter can be built or conversion fails.
int TPlaybackEngine::ConvertAudio(const AVFrame* frame)
{
    const int format = frame->format;
    const int channels = frame->ch_layout.nb_channels;
    const int rate = frame->sample_rate;
    const int bytesPerFrame = 2 * audioChannels_;
    // A frame already in the output format is copied straight, capped at AudioBufferSize; with
    // stereo, bytesPerFrame is 4, so 1024 samples make 4096 bytes.
    if (format == AV_SAMPLE_FMT_S16 && channels == audioChannels_ && rate == audioRate_) {
        const int bytes = std::min(frame->nb_samples * bytesPerFrame, AudioBufferSize);
        std::memcpy(audioBuf1_.data(), frame->data[0], static_cast<size_t>(bytes));
        audioBuf_ = audioBuf1_.data();
        audioSrcFormat_ = format;
        return bytes;
    }
    // The resampler is rebuilt only when the input sample format, channel count or rate changes;
    // otherwise the cached one is reused.
    if (!swr_ || format != swrFormat_ || channels != swrChannels_ || rate != swrRate_) {
        swr_.reset();
        AVChannelLayout in{};
        // With no channel order given, the default layout for the channel count is assumed.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            ff::av_channel_layout_default(&in, channels);
        } else {
            ff::av_channel_layout_copy(&in, &frame->ch_layout);
        }
        AVChannelLayout out{};
        ff::av_channel_layout_default(&out, audioChannels_);
        SwrContext* swr = nullptr;
        int rc = ff::swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, audioRate_, &in,
                                         static_cast<AVSampleFormat>(format), rate, 0, nullptr);
        if (rc >= 0) {
            rc = ff::swr_init(swr);
        }
        // The temporary layouts are released whether setup succeeded or not.
        ff::av_channel_layout_uninit(&in);
        ff::av_channel_layout_uninit(&out);
        if (rc < 0) {
            ff::swr_free(&swr);
            Log(llError, "Cannot convert " + SampleFormatName(format) + " sample format to " +
                             SampleFormatName(AV_SAMPLE_FMT_S16) + " sample format");
            return -1;
        }
        swr_.reset(swr);
        swrFormat_ = format;
        swrChannels_ = channels;
        swrRate_ = rate;
        audioSrcFormat_ = format;
    }
    std::uint8_t* out[1] = {audioBuf2_.data()};
    // Output room is given in sample frames: AudioBufferSize bytes divided by the bytes per frame.
    const int samples = ff::swr_convert(swr_.get(), out, AudioBufferSize / bytesPerFrame,
                                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (samples < 0) {
        Log(llError, "av_audio_convert() failed");
        return -1;
    }
    audioBuf_ = audioBuf2_.data();
    return samples * bytesPerFrame;
}

// Returns the byte size of the next converted frame with pts set to the clock at that frame's
// start, or -1 when paused, aborted or no packet is at hand.
int TPlaybackEngine::DecodeAudioFrame(double& pts)
{
    for (;;) {
        // Sound still inside the decoder, then the rest of the current packet.
        for (;;) {
            const int rc = ff::avcodec_receive_frame(audioCtx_, audioFrame_.get());
            if (rc >= 0) {
                const int size = ConvertAudio(audioFrame_.get());
                ff::av_frame_unref(audioFrame_.get());
                // The packet is dropped, not retried.
                if (size < 0) {
                    // The rest of the packet would fail the same way.
                    audioPktPending_ = false;
                    ff::av_packet_unref(audioPkt_.get());
                    continue;
                }
                // An empty conversion yields nothing to play; the loop tries the decoder again.
                if (size == 0) {
                    continue;
                }
                // The clock moves on with the buffer fill, in the callback: apart, a reader
                // between the two would see the clock ahead by this frame.
                std::lock_guard lock(audioMutex_);
                pts = audioClock_;
                return size;
            }
            // The decoder wants input: the held packet is sent if there is one, otherwise a new
            // packet is fetched below.
            if (!audioPktPending_) {
                break;
            }
            audioPktPending_ = false;
            const int sent = ff::avcodec_send_packet(audioCtx_, audioPkt_.get());
            ff::av_packet_unref(audioPkt_.get());
            if (sent < 0) {
                Log(llInfo, "avcodec_decode_audio2() failed");
            }
        }
        // Returning -1 lets the callback play silence instead of reading packets while paused or
        // aborting.
        if (paused_ || audioq_.Aborted()) {
            return -1;
        }
        TPacketQueue::TEntryKind kind = TPacketQueue::ekPacket;
        // A result of zero or less means no packet, and the callback gets silence rather than
        // waiting.
        if (audioq_.Get(audioPkt_.get(), &kind, false) <= 0) {
            return -1;
        }
        // A flush entry clears what the decoder holds; the loop then reads on.
        if (kind == TPacketQueue::ekFlush) {
            ff::avcodec_flush_buffers(audioCtx_);
            continue;
        }
        // A packet's pts resets the clock in seconds; packets without one leave the clock where
        // the previous frames took it.
        if (audioPkt_->pts != AV_NOPTS_VALUE) {
            std::lock_guard lock(audioMutex_);
            audioClock_ = av_q2d(audioSt_->time_base) * audioPkt_->pts;
        }
        // The packet is sent to the decoder on the next pass of the inner loop.
        audioPktPending_ = true;
    }
}

} // namespace vek
