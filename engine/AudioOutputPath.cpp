/*
 * Carries decoded audio frames into an output stream's encoder. PrepareResampler builds or keeps a
 * converter for the frame's format. do_audio_out then lines the block up with the sync clock by
 * dropping input, adding silence or asking for drift compensation, converts it, applies the
 * volume, queues it in the stream's FIFO and encodes whole frames. EncodeAudioFrame stamps each
 * frame from SyncOpts and advances it by the frame's samples. FlushAudio drains the resampler and
 * FIFO, padding a fixed-size encoder's last frame, and the stream's Resampler, Fifo, Converted,
 * EncodeFrame, SyncOpts and LeadTrim carry state between calls.
 */
#include <cmath>
#include <cstring>

#include "engine/ContainerTiming.h"
#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"

namespace vek {

namespace {

template <typename T> void ScaleSamples(std::uint8_t* data, int count, int volume, double low, double high)
{
    auto* samples = reinterpret_cast<T*>(data);
    for (int i = 0; i < count; ++i) {
        // volume is in 256ths: 512 doubles each sample and 128 halves it. The clamp runs before
        // the cast, so integer types saturate instead of wrapping.
        const double value = static_cast<double>(samples[i]) * volume / 256.0;
        samples[i] = static_cast<T>(std::clamp(value, low, high));
    }
}

// The volume change on samples in the encoder's format (256 = unchanged).
void ApplyVolume(AVFrame* frame, int samples, int channels, int volume)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = ff::av_sample_fmt_is_planar(format) != 0;
    // A planar frame has one plane per channel holding `samples` values. A packed frame has one
    // plane holding samples*channels values, so 1024 stereo samples are 2048 values.
    const int planes = planar ? channels : 1;
    const int count = planar ? samples : samples * channels;
    for (int p = 0; p < planes; ++p) {
        std::uint8_t* data = frame->extended_data[p];
        switch (format) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P:
            for (int i = 0; i < count; ++i) {
                // Unsigned 8-bit samples centre on 128, so the offset from 128 is scaled, with
                // +128 rounding the /256, and then 128 is added back.
                const int value = ((data[i] - 128) * volume + 128) / 256 + 128;
                data[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
            break;
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            ScaleSamples<std::int16_t>(data, count, volume, -32768, 32767);
            break;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
            ScaleSamples<std::int32_t>(data, count, volume, -2147483648.0, 2147483647.0);
            break;
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
            ScaleSamples<float>(data, count, volume, -1e30, 1e30);
            break;
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP:
            ScaleSamples<double>(data, count, volume, -1e300, 1e300);
            break;
        // Any other format passes through unscaled.
        default:
            break;
        }
    }
}

// A frame of `samples` samples of the encoder's format, its buffer reused while it is large
// enough and not held by the encoder.
void EnsureAudioFrame(TFramePtr& frame, const AVCodecContext* enc, int samples)
{
    if (frame) {
        const bool planar = ff::av_sample_fmt_is_planar(enc->sample_fmt) != 0;
        const int stride = ff::av_get_bytes_per_sample(enc->sample_fmt) * (planar ? 1 : enc->ch_layout.nb_channels);
        // linesize[0]/stride is the buffer's capacity in samples. Packed s16 stereo has stride 4,
        // so a linesize of 4096 holds 1024 samples.
        if (stride > 0 && frame->linesize[0] / stride >= samples) {
            frame->nb_samples = samples;
            // av_frame_make_writable gives the frame its own copy when its buffer is still
            // referenced elsewhere.
            if (ff::av_frame_make_writable(frame.get()) < 0) {
                throw FFmpegException("Out of memory in do_audio_out");
            }
            return;
        }
    }
    // Too small, or no frame yet: a new one is built with the encoder's format, rate and layout.
    frame.reset(ff::av_frame_alloc());
    if (!frame) {
        throw FFmpegException("Out of memory in do_audio_out");
    }
    frame->format = enc->sample_fmt;
    frame->sample_rate = enc->sample_rate;
    frame->nb_samples = samples;
    if (ff::av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
        ff::av_frame_get_buffer(frame.get(), 0) < 0) {
        throw FFmpegException("Out of memory in do_audio_out");
    }
}

// Appends silence of the encoder's format to the FIFO.
void WriteSilence(AVAudioFifo* fifo, const AVCodecContext* enc, int samples, std::vector<std::uint8_t>& buffer)
{
    const int bytes = ff::av_get_bytes_per_sample(enc->sample_fmt);
    const int channels = enc->ch_layout.nb_channels;
    constexpr int Chunk = 4096;
    const std::size_t size = static_cast<std::size_t>(Chunk) * static_cast<std::size_t>(bytes * channels);
    // Unsigned 8-bit silence is 0x80. For the signed and float formats, all-zero bytes are
    // silence.
    const std::uint8_t silence = enc->sample_fmt == AV_SAMPLE_FMT_U8 || enc->sample_fmt == AV_SAMPLE_FMT_U8P ? 0x80 : 0;
    // The buffer is refilled when it is too small or holds the other format's silence byte, and it
    // never shrinks. Its size covers 4096 packed samples of every channel, which is more than one
    // planar plane needs.
    if (buffer.size() < size || buffer[0] != silence) {
        buffer.assign(std::max(buffer.size(), size), silence);
    }
    void* planes[AV_NUM_DATA_POINTERS];
    for (void*& plane : planes) {
        plane = buffer.data(); // planes only read: all may share one buffer
    }
    // Written in chunks of at most 4096: 10000 samples go as 4096, 4096 and 1808. Zero or negative
    // counts write nothing.
    while (samples > 0) {
        const int now = std::min(samples, Chunk);
        if (ff::av_audio_fifo_write(fifo, planes, now) < now) {
            throw FFmpegException("av_fifo_realloc2() failed");
        }
        samples -= now;
    }
}

} // namespace

void TCustomFFmpeg::PrepareResampler(TOutputStream& Ost, const AVFrame* Frame)
{
    AVCodecContext* enc = Ost.Enc;
    const int channels = Frame->ch_layout.nb_channels;
    // The resampler is kept while the input's format, rate and channel count match those it was
    // built for.
    if (Ost.Resampler && Ost.ResamplerInFormat == Frame->format && Ost.ResamplerInRate == Frame->sample_rate &&
        Ost.ResamplerInChannels == channels) {
        return;
    }
    if (channels != enc->ch_layout.nb_channels) {
        // Once set for a channel-count change, AudioResample is not cleared here; it only chooses
        // the wording of the error below.
        Ost.AudioResample = true;
    }
    AVChannelLayout inLayout{};
    // A layout with unspecified order is replaced by the default layout for its channel count.
    if (Frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        ff::av_channel_layout_default(&inLayout, channels);
    } else {
        ff::av_channel_layout_copy(&inLayout, &Frame->ch_layout);
    }
    SwrContext* raw = nullptr;
    int result = ff::swr_alloc_set_opts2(&raw, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout,
                                         static_cast<AVSampleFormat>(Frame->format), Frame->sample_rate, 0, nullptr);
    ff::av_channel_layout_uninit(&inLayout);
    // The context is owned from here, before any of the throws below.
    TSwrPtr resampler(raw);
    if (result >= 0) {
        // These quality options are set before swr_init, which is where they take effect.
        ff::av_opt_set(raw, "filter_size", "16", 0);
        ff::av_opt_set(raw, "phase_shift", "10", 0);
        ff::av_opt_set(raw, "linear_interp", "0", 0);
        ff::av_opt_set(raw, "cutoff", "0.8", 0);
        result = ff::swr_init(raw);
    }
    if (result < 0) {
        if (Ost.AudioResample) {
            throw FFmpegException(FormatText("Can not resample %d channels @ %d Hz to %d channels @ %d Hz", channels,
                                             Frame->sample_rate, enc->ch_layout.nb_channels, enc->sample_rate));
        }
        // av_get_sample_fmt_name may give null, and the message then says "none".
        const char* from = ff::av_get_sample_fmt_name(static_cast<AVSampleFormat>(Frame->format));
        const char* to = ff::av_get_sample_fmt_name(enc->sample_fmt);
        throw FFmpegException(FormatText("Cannot convert %s sample format to %s sample format", from ? from : "none",
                                         to ? to : "none"));
    }
    if (Ost.Resampler) {
        // A format change mid-stream: what the old resampler still holds is dropped.
        FFLogger().LogFmt(this, llVerbose, "Audio input of stream #%d.%d changed to %d channels @ %d Hz",
                          Ost.FileIndex, Ost.Index, channels, Frame->sample_rate);
    }
    // The recorded input format, rate and channel count are what the next call compares against.
    Ost.Resampler = std::move(resampler);
    Ost.ResamplerInFormat = Frame->format;
    Ost.ResamplerInRate = Frame->sample_rate;
    Ost.ResamplerInChannels = channels;
}

void TCustomFFmpeg::do_audio_out(TOutputStream& Ost, TInputStream& Ist, AVFrame* Frame)
{
    AVCodecContext* enc = Ost.Enc;
    const int encRate = enc->sample_rate;
    // A frame without a sample rate is taken to be at the encoder's rate.
    const int decRate = Frame->sample_rate > 0 ? Frame->sample_rate : encRate;
    PrepareResampler(Ost, Frame);
    SwrContext* swr = Ost.Resampler.get();
    const std::int64_t syncPts = SyncClock(Ost);

    int skip = 0; // input samples dropped at the front of the block
    // Samples already taken in but not yet encoded, at the encoder's rate: those in the FIFO plus
    // the resampler's delay.
    const double queued = static_cast<double>(ff::av_audio_fifo_size(Ost.Fifo)) +
                          static_cast<double>(ff::swr_get_delay(swr, encRate));
    if (AudioSyncMethod != 0) {
        // Where the clock puts the next sample, minus where the output will put it. At 48000 Hz,
        // one second past StartTime gives 48000; with SyncOpts 47000 and 500 queued, delta is 500,
        // so output lags and gets silence.
        const double delta = static_cast<double>(syncPts - StartTime) / 1000000.0 * encRate -
                             static_cast<double>(Ost.SyncOpts) - queued;
        // The same gap in input samples: -480 at 48000 Hz is -441 for 44100 Hz input.
        const int inputDelta = static_cast<int>(delta * decRate / encRate);
        // Gaps of up to 50 samples are left alone.
        if (std::fabs(delta) > 50) {
            // Hard correction happens only at the stream's start or past AudioDriftThreshold
            // seconds of drift. Smaller drift is only compensated, and only when AudioSyncMethod
            // exceeds 1.
            if (Ist.IsStart || std::fabs(delta) > encRate * AudioDriftThreshold) {
                if (inputDelta < 0) {
                    skip = std::min(-inputDelta, Frame->nb_samples);
                    if (Verbose > 2) {
                        FFLogger().LogFmt(this, llVerbose, "discarding %d audio samples", static_cast<int>(-delta));
                    }
                    if (skip >= Frame->nb_samples) {
                        // A block dropped whole returns before IsStart is cleared, so the next
                        // block may still be corrected hard.
                        return;
                    }
                    Ist.IsStart = false;
                } else {
                    Ist.IsStart = false;
                    // Silence is counted in encoder samples (delta), not input samples.
                    WriteSilence(Ost.Fifo, enc, static_cast<int>(delta), SilenceBuffer);
                    if (Verbose > 2) {
                        FFLogger().LogFmt(this, llVerbose, "adding %d audio samples of silence", static_cast<int>(delta));
                    }
                }
            } else if (AudioSyncMethod > 1) {
                // At most AudioSyncMethod samples of correction, which the resampler spreads over
                // encRate output samples (one second).
                const int comp = std::clamp(static_cast<int>(delta), -AudioSyncMethod, AudioSyncMethod);
                if (Verbose > 2) {
                    FFLogger().LogFmt(this, llVerbose, "compensating audio timestamp drift:%f compensation:%d in:%d",
                                      delta, comp, encRate);
                }
                ff::swr_set_compensation(swr, comp, encRate);
            }
        }
    } else {
        // Without sync, SyncOpts follows the clock on every block instead of only advancing by
        // encoded samples.
        Ost.SyncOpts = std::llround(static_cast<double>(syncPts - StartTime) / 1000000.0 * encRate - queued);
        const AVFormatContext* oc = OutputFiles[static_cast<size_t>(Ost.FileIndex)];
        if (!Ost.SoundBegun && CountsFromFileStart(oc->oformat)) {
            // A container that counts samples from the file's start plays the first coded
            // sample at that start, and the encoder's delay after it: it gets the sound that
            // belongs there, silence before a late start or the start cut by the delay, and
            // its first packet is not stamped before the start (which would move the file's
            // other streams on).
            const std::int64_t lead = Ost.SyncOpts - enc->initial_padding;
            if (lead > 0) {
                // The count is capped so it fits WriteSilence's int.
                WriteSilence(Ost.Fifo, enc, static_cast<int>(std::min<std::int64_t>(lead, INT32_MAX)), SilenceBuffer);
                Ost.SyncOpts -= lead;
            } else if (HoldsPictures(oc)) {
                Ost.LeadTrim = -lead;
            } // sound alone keeps every sample: there is no picture to keep in step with
        }
    }
    // Set after the first block, so the lead handling above runs once per stream.
    Ost.SoundBegun = true;

    // Resample or convert into the reused output frame.
    const int inSamples = Frame->nb_samples - skip;
    // An upper bound on the output for inSamples of input; a negative value is an error.
    const int outCapacity = ff::swr_get_out_samples(swr, inSamples);
    if (outCapacity < 0) {
        throw FFmpegException("Buffer sizes too large in do_audio_out");
    }
    // At least one sample, so the frame is never sized to zero.
    EnsureAudioFrame(Ost.Converted, enc, std::max(outCapacity, 1));
    const std::uint8_t* in[AV_NUM_DATA_POINTERS] = {};
    const int inBytes = ff::av_get_bytes_per_sample(static_cast<AVSampleFormat>(Frame->format));
    const bool inPlanar = ff::av_sample_fmt_is_planar(static_cast<AVSampleFormat>(Frame->format)) != 0;
    const int inChannels = Frame->ch_layout.nb_channels;
    const int inPlanes = inPlanar ? inChannels : 1;
    // The input pointers move past the dropped samples: packed s16 stereo with skip 100 moves 400
    // bytes, and each planar plane moves 200.
    const int skipBytes = skip * inBytes * (inPlanar ? 1 : inChannels);
    for (int p = 0; p < inPlanes && p < AV_NUM_DATA_POINTERS; ++p) {
        in[p] = Frame->extended_data[p] + skipBytes;
    }
    // The output room is the nb_samples that EnsureAudioFrame set.
    const int produced =
        ff::swr_convert(swr, Ost.Converted->extended_data, Ost.Converted->nb_samples, in, inSamples);
    if (produced < 0) {
        const std::string text = ErrorText("av_audio_convert() failed", produced);
        // Without ExitOnError the block is logged and dropped, and conversion goes on with the
        // next one.
        if (ExitOnError) {
            throw FFmpegException(text);
        }
        FFLogger().Log(this, llError, text);
        return;
    }
    // The resampler may keep a whole small block buffered, leaving nothing to queue yet.
    if (produced == 0) {
        return;
    }
    // Volume is applied after conversion, so it always works on the encoder's sample format.
    if (AudioVolume != 256) {
        ApplyVolume(Ost.Converted.get(), produced, enc->ch_layout.nb_channels, AudioVolume);
    }
    if (ff::av_audio_fifo_write(Ost.Fifo, reinterpret_cast<void**>(Ost.Converted->extended_data), produced) < produced) {
        throw FFmpegException("av_fifo_realloc2() failed");
    }
    if (Ost.LeadTrim > 0) {
        // The trim may span several blocks. SyncOpts advances by what was cut so the first stamped
        // sample follows it.
        const int cut = static_cast<int>(std::min<std::int64_t>(Ost.LeadTrim, ff::av_audio_fifo_size(Ost.Fifo)));
        ff::av_audio_fifo_drain(Ost.Fifo, cut);
        Ost.LeadTrim -= cut;
        Ost.SyncOpts += cut;
    }

    // Whole encoder frames; codecs without a frame size take what there is.
    const bool fixedSize = enc->frame_size > 1 && !(enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (true) {
        const int available = ff::av_audio_fifo_size(Ost.Fifo);
        // A fixed-size encoder waits for exactly frame_size. A variable one takes up to
        // frame_size, or everything when frame_size is 1 or less.
        const int size = fixedSize ? enc->frame_size : (enc->frame_size > 1 ? std::min(available, enc->frame_size) : available);
        // Leftovers shorter than a fixed frame stay in the FIFO for the next block or FlushAudio.
        if (available <= 0 || available < size || size <= 0) {
            break;
        }
        EnsureAudioFrame(Ost.EncodeFrame, enc, size);
        ff::av_audio_fifo_read(Ost.Fifo, reinterpret_cast<void**>(Ost.EncodeFrame->extended_data), size);
        EncodeAudioFrame(Ost, Ost.EncodeFrame.get());
        // A stop request leaves any remaining samples queued.
        if (StopRequested) {
            break;
        }
    }
}

void TCustomFFmpeg::EncodeAudioFrame(TOutputStream& Ost, AVFrame* Frame)
{
    AVCodecContext* enc = Ost.Enc;
    const int samples = Frame->nb_samples;
    // SyncOpts counts samples at the encoder's rate. At 48000 Hz with time base 1/48000, SyncOpts
    // 48000 stamps pts 48000.
    Frame->pts = ff::av_rescale_q(Ost.SyncOpts, AVRational{1, enc->sample_rate}, enc->time_base);
    EncodeAndWrite(Ost, Frame);
    // The next frame's stamp follows directly on this frame's samples.
    Ost.SyncOpts += samples;
    ++Ost.FrameNumber;
}

void TCustomFFmpeg::FlushAudio(TOutputStream& Ost)
{
    AVCodecContext* enc = Ost.Enc;
    // A stream without a FIFO has nothing to drain.
    if (!Ost.Fifo) {
        return;
    }
    if (Ost.Resampler) {
        // What the resampler still holds.
        const int capacity = std::max(ff::swr_get_out_samples(Ost.Resampler.get(), 0), 0) + 64;
        EnsureAudioFrame(Ost.Converted, enc, capacity);
        const int produced =
            ff::swr_convert(Ost.Resampler.get(), Ost.Converted->extended_data, Ost.Converted->nb_samples, nullptr, 0);
        if (produced > 0) {
            if (AudioVolume != 256) {
                ApplyVolume(Ost.Converted.get(), produced, enc->ch_layout.nb_channels, AudioVolume);
            }
            ff::av_audio_fifo_write(Ost.Fifo, reinterpret_cast<void**>(Ost.Converted->extended_data), produced);
        }
    }
    const bool variable = (enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || enc->frame_size <= 1;
    while (ff::av_audio_fifo_size(Ost.Fifo) > 0) {
        const int available = ff::av_audio_fifo_size(Ost.Fifo);
        const int size = enc->frame_size > 1 ? std::min(available, enc->frame_size) : available;
        // Padding is only needed once fewer than frame_size samples remain.
        if (!variable && size < enc->frame_size) {
            // A fixed-size encoder gets its last frame padded with silence.
            WriteSilence(Ost.Fifo, enc, enc->frame_size - size, SilenceBuffer);
            // After padding, the next pass finds exactly frame_size: 300 left with frame_size 1024
            // gets 724 samples of silence.
            continue;
        }
        EnsureAudioFrame(Ost.EncodeFrame, enc, size);
        ff::av_audio_fifo_read(Ost.Fifo, reinterpret_cast<void**>(Ost.EncodeFrame->extended_data), size);
        EncodeAudioFrame(Ost, Ost.EncodeFrame.get());
    }
}

} // namespace vek
