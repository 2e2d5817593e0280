// The read thread: opens the file and its streams, then keeps the packet queues filled,
// carries out seek requests and notices the end of the data.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "components/player/PlaybackEngine.h"
#include "media/CodecLock.h"
#include "media/FFUtils.h"
#include "media/LibraryFileName.h"
#include "media/LibraryFileOpener.h"
#include "media/LogLevel.h"
#include "platform/ManualResetEvent.h"

namespace vek {

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Frees under the same codec lock that opens use, and leaves the pointer null in every case.
void FreeCodec(AVCodecContext*& context)
{
    if (context) {
        std::lock_guard lock(CodecLock());
        ff::avcodec_free_context(&context);
    }
    context = nullptr;
}

} // namespace

// The library calls this during blocking operations; returning 1 after a close request makes them
// give up.
int TPlaybackEngine::InterruptCallback(void* opaque)
{
    return static_cast<TPlaybackEngine*>(opaque)->abortRequest_ ? 1 : 0;
}

// Opens the file into ic_, probes it and opens the best audio, video and subtitle streams in that
// order. On failure it sets the host's last error and returns false, leaving whatever it opened
// for ReadThread to close.
bool TPlaybackEngine::OpenInput()
{
    AVFormatContext* ic = ff::avformat_alloc_context();
    if (!ic) {
        host_.SetLastErrMsg("av_mallocz() failed.");
        return false;
    }
    // Lets a close interrupt a read or an open that blocks.
    ic->interrupt_callback.callback = &TPlaybackEngine::InterruptCallback;
    ic->interrupt_callback.opaque = this;

    // Raw and capture inputs: 25 frames/s unless they know better, and the requested size.
    AVDictionary* options = nullptr;
    ff::av_dict_set(&options, "framerate", "25", 0);
    if (settings_.FrameWidth > 0 && settings_.FrameHeight > 0) {
        char size[32];
        // Example: 640 and 480 give "640x480".
        std::snprintf(size, sizeof size, "%dx%d", settings_.FrameWidth, settings_.FrameHeight);
        ff::av_dict_set(&options, "video_size", size, 0);
    }
    const int err = OpenLibraryInput(&ic, ToLibraryFileName(fileName_), nullptr, &options);
    // The dictionary is freed whether or not the open succeeded.
    ff::av_dict_free(&options);
    if (err < 0) {
        host_.SetLastErrMsg(ErrorText(fileName_, err));
        return false;
    }
    // Set before probing, so a probe failure still leaves the open input to be closed by
    // ReadThread.
    ic_ = ic;
    if (ff::avformat_find_stream_info(ic_, nullptr) < 0) {
        host_.SetLastErrMsg(fileName_ + ": could not find codec parameters");
        return false;
    }
    // Probing reads ahead in the input; an end flag it left set is cleared before the read loop
    // starts.
    if (ic_->pb) {
        ic_->pb->eof_reached = 0;
    }
    const char* format = ic_->iformat ? ic_->iformat->name : "";
    imageSequence_ = std::strcmp(format, "image2") == 0;
    liveCapture_ = std::strcmp(format, "vfwcap") == 0 || std::strcmp(format, "vfwcapture") == 0;
    // A missing start time counts as 0, so positions stay relative to the file start; a missing
    // duration becomes -1.
    startTime_ = ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0;
    duration_ = ic_->duration != AV_NOPTS_VALUE ? ic_->duration : -1;
    bitRate_ = ic_->bit_rate;

    // Every stream starts discarded, and OpenStream turns on only the ones it opens, so the
    // demuxer drops the rest.
    for (unsigned i = 0; i < ic_->nb_streams; ++i) {
        ic_->streams[i]->discard = AVDISCARD_ALL;
    }
    // The library's choice weighs the frames it counted while probing, so a file's main
    // picture and sound win over short extra streams.
    auto best = [this](AVMediaType type) {
        const int index = ff::av_find_best_stream(ic_, type, -1, -1, nullptr, 0);
        return index >= 0 ? index : -1;
    };
    const int video = settings_.DisableVideo ? -1 : best(AVMEDIA_TYPE_VIDEO);
    const int audio = settings_.DisableAudio ? -1 : best(AVMEDIA_TYPE_AUDIO);
    // Subtitles are skipped along with video.
    const int subtitle = settings_.DisableVideo ? -1 : best(AVMEDIA_TYPE_SUBTITLE);
    // Audio opens first; a stream that fails to open is simply left closed.
    if (audio >= 0) {
        OpenStream(audio);
    }
    if (video >= 0) {
        OpenStream(video);
    }
    if (subtitle >= 0) {
        OpenStream(subtitle);
    }
    // A subtitle stream alone is not enough to play.
    if (!HasAudio() && !HasVideo()) {
        host_.SetLastErrMsg(fileName_ + ": could not open codecs, no stream to play.");
        return false;
    }
    return true;
}

// Finds and opens a decoder, then sets up, by media type, the audio device, a video thread or a
// subtitle thread. On failure the codec and the fields already set are rolled back, the stream
// stays discarded and false is returned.
bool TPlaybackEngine::OpenStream(int index)
{
    AVStream* st = ic_->streams[index];
    const AVCodecParameters* par = st->codecpar;
    const AVCodec* codec = ff::avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = codec ? ff::avcodec_alloc_context3(codec) : nullptr;
    // avcodec_free_context accepts a null context, so one path covers both failures.
    if (!ctx || ff::avcodec_parameters_to_context(ctx, par) < 0) {
        ff::avcodec_free_context(&ctx);
        Log(llError, "avcodec_open() failed.");
        return false;
    }
    // The decoder gets the stream's time base for the packet times.
    ctx->pkt_timebase = st->time_base;
    ctx->workaround_bugs = 1;
    ctx->err_recognition = 1;
    ctx->error_concealment = 3;
    ctx->thread_count = 1;
    int rc;
    {
        std::lock_guard lock(CodecLock());
        rc = ff::avcodec_open2(ctx, codec, nullptr);
    }
    if (rc < 0) {
        FreeCodec(ctx);
        Log(llError, "avcodec_open() failed.");
        return false;
    }

    switch (par->codec_type) {
    case AVMEDIA_TYPE_AUDIO: {
        const int channels = ctx->ch_layout.nb_channels;
        // Everything is played as signed 16-bit: the stream's own layout when mono or
        // stereo, else a stereo downmix.
        audioChannels_ = channels == 1 || channels == 2 ? channels : 2;
        audioRate_ = ctx->sample_rate;
        audioCtx_ = ctx;
        audioSt_ = st;
        // The stream length in µs, or -1. Example: time base 1/44100 with 441,000 ticks gives
        // 10,000,000.
        audioDuration_ = st->duration != AV_NOPTS_VALUE ? ff::av_rescale_q(st->duration, st->time_base, {1, 1000000})
                                                         : -1;
        audioBuf1_.assign(AudioBufferSize, 0);
        audioBuf2_.assign(AudioBufferSize, 0);
        audioBuf_ = audioBuf1_.data();
        audioBufSize_ = 0;
        audioBufIndex_ = 0;
        audioBytesPlayed_ = 0;
        audioPkt_.reset(ff::av_packet_alloc());
        audioFrame_.reset(ff::av_frame_alloc());
        audioPktPending_ = false;
        audioSrcFormat_ = AV_SAMPLE_FMT_S16;
        audioIndex_ = index;
        audioq_.PutFlush();

        // Everything the callback reads is in place before SDL starts its thread.
        SDL_AudioSpec wanted{};
        SDL_AudioSpec obtained{};
        wanted.freq = audioRate_;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(audioChannels_);
        wanted.silence = 0;
        wanted.samples = 1024;
        wanted.callback = &TPlaybackEngine::AudioCallbackEntry;
        wanted.userdata = this;
        // No device is opened when the packet or frame could not be allocated, which leads to the
        // failure path below.
        audioDevice_ = audioPkt_ && audioFrame_ ? ff::SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0) : 0;
        if (!audioDevice_) {
            Log(llError, std::string("SDL_OpenAudio() failed: ") + ff::SDL_GetError());
            audioIndex_ = -1;
            audioSt_ = nullptr;
            audioq_.Flush();
            FreeCodec(audioCtx_);
            return false;
        }
        // Packets of this stream flow only from here on, and the device is unpaused last.
        st->discard = AVDISCARD_DEFAULT;
        ff::SDL_PauseAudioDevice(audioDevice_, 0);
        return true;
    }
    case AVMEDIA_TYPE_VIDEO: {
        videoCtx_ = ctx;
        videoSt_ = st;
        // Both sides become -1 when the parameters carry no width.
        videoWidth_ = par->width > 0 ? par->width : -1;
        videoHeight_ = par->width > 0 ? par->height : -1;
        AVRational rate = st->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) {
            rate = st->r_frame_rate;
        }
        // Seconds per frame, taken from the average rate or else the base rate. Example:
        // 30000/1001 gives about 0.0334; no usable rate gives 0.04, which is 25 frames/s.
        frameDuration_ = rate.num > 0 && rate.den > 0 ? static_cast<double>(rate.den) / rate.num : 0.04;
        videoIndex_ = index;
        videoq_.PutFlush();
        try {
            // Started after the stream's fields and flush marker are in place.
            videoThread_ = std::thread(&TPlaybackEngine::VideoThread, this);
        } catch (const std::system_error&) {
            Log(llError, "SDL_CreateThread() failed.");
            videoIndex_ = -1;
            videoSt_ = nullptr;
            videoq_.Flush();
            FreeCodec(videoCtx_);
            return false;
        }
        st->discard = AVDISCARD_DEFAULT;
        return true;
    }
    case AVMEDIA_TYPE_SUBTITLE: {
        subtitleCtx_ = ctx;
        subtitleSt_ = st;
        subtitleIndex_ = index;
        subtitleq_.PutFlush();
        try {
            subtitleThread_ = std::thread(&TPlaybackEngine::SubtitleThread, this);
        } catch (const std::system_error&) {
            Log(llError, "SDL_CreateThread() failed.");
            subtitleIndex_ = -1;
            subtitleSt_ = nullptr;
            subtitleq_.Flush();
            FreeCodec(subtitleCtx_);
            return false;
        }
        st->discard = AVDISCARD_DEFAULT;
        return true;
    }
    // Any other media type is not played, and its decoder is freed.
    default:
        FreeCodec(ctx);
        return false;
    }
}

// Stops one open stream. It aborts the stream's queue and waits for its consumer, the audio device
// or the decoding thread, to finish. Then it frees the queue contents, buffers and codec and
// discards the stream. A negative index does nothing.
void TPlaybackEngine::CloseStream(int index)
{
    if (index < 0) {
        return;
    }
    AVStream* st = ic_->streams[index];
    if (index == audioIndex_) {
        audioq_.Abort();
        if (audioDevice_) {
            ff::SDL_CloseAudioDevice(audioDevice_); // returns once the callback has finished
            audioDevice_ = 0;
        }
        audioq_.Flush();
        swr_.reset();
        audioPkt_.reset();
        audioFrame_.reset();
        FreeCodec(audioCtx_);
        audioSt_ = nullptr;
        audioIndex_ = -1;
    } else if (index == videoIndex_) {
        videoq_.Abort();
        {
            // Waiters on the picture queue are woken before the join, so a video thread blocked
            // there can see the abort.
            std::lock_guard lock(pictq_.Mutex);
            pictq_.Cond.notify_all();
        }
        if (videoThread_.joinable()) {
            videoThread_.join();
        }
        videoq_.Flush();
        toOverlay_.reset();
        FreeCodec(videoCtx_);
        videoSt_ = nullptr;
        videoIndex_ = -1;
    } else if (index == subtitleIndex_) {
        subtitleq_.Abort();
        {
            std::lock_guard lock(subpq_.Mutex);
            subpq_.Cond.notify_all();
        }
        if (subtitleThread_.joinable()) {
            subtitleThread_.join();
        }
        subtitleq_.Flush();
        {
            std::lock_guard lock(subpq_.Mutex);
            subpq_.Clear();
        }
        FreeCodec(subtitleCtx_);
        subtitleSt_ = nullptr;
        subtitleIndex_ = -1;
    }
    st->discard = AVDISCARD_ALL;
}

// Seeks the input to seekTarget_ and flushes the queues of the open streams, giving each a new
// flush marker. It then clears the end state and the caller's eof flag and signals SeekDone.
void TPlaybackEngine::HandleSeekRequest(bool& eof)
{
    const std::int64_t target = seekTarget_;
    const std::int64_t rel = seekRel_;
    const int flags = seekFlags_;
    // A relative seek keeps the result on the far side of the old position. Example: old position
    // 5,000,000, rel +10,000,000 and target 15,000,000 give minTs 5,000,002 and no upper bound.
    const std::int64_t minTs = rel > 0 ? target - rel + 2 : std::numeric_limits<std::int64_t>::min();
    const std::int64_t maxTs = rel < 0 ? target - rel - 2 : std::numeric_limits<std::int64_t>::max();
    int rc = ff::avformat_seek_file(ic_, -1, minTs, target, maxTs, flags);
    if (rc < 0) {
        // Falls back to a frame seek, then to one in the other direction.
        rc = ff::av_seek_frame(ic_, -1, target, flags);
    }
    if (rc < 0) {
        rc = ff::av_seek_frame(ic_, -1, target, flags ^ AVSEEK_FLAG_BACKWARD);
    }
    if (rc < 0) {
        Log(llError, fileName_ + ": error while seeking");
        if (HasVideo()) {
            // A failed seek still sets FrameShown, so its waiters are released.
            host_.FrameShown().SetEvent();
        }
    } else {
        if (HasAudio()) {
            audioq_.Flush();
            audioq_.PutFlush();
        }
        if (HasSubtitle()) {
            subtitleq_.Flush();
            subtitleq_.PutFlush();
        }
        if (HasVideo()) {
            flushSeen_ = false;
            videoq_.Flush();
            videoq_.PutFlush();
            // With video, FrameShown is reset so that a waiter blocks until it is set again.
            host_.FrameShown().ResetEvent();
        }
    }
    eofLogged_ = false;
    eof_ = false;
    seekReq_ = false;
    skipAfterSeek_ = true;
    host_.SeekDone().SetEvent();
    // With video the seeking flag stays set here.
    if (!HasVideo()) {
        host_.SetSeeking(false);
    }
    eof = false;
}

// Opens the input, then loops until a close request. The loop applies pause changes and seeks,
// keeps the packet queues within limits, reads packets into them and marks the end of data. On the
// way out it closes every stream and the input. openResult_ becomes 1 when the file is open, -1
// while a failed open is cleaned up and -2 after that.
void TPlaybackEngine::ReadThread()
{
    if (!OpenInput()) {
        openResult_ = -1;
        CloseStream(audioIndex_);
        CloseStream(videoIndex_);
        CloseStream(subtitleIndex_);
        CloseLibraryInput(&ic_);
        openResult_ = -2;
        return;
    }
    host_.AttachProbe(ic_);
    openResult_ = 1;

    TPacketPtr packet(ff::av_packet_alloc());
    bool eof = false;
    // If the packet cannot be allocated, the loop never runs and the thread only waits for the
    // close.
    while (packet && !abortRequest_) {
        if (paused_ != lastPaused_) {
            lastPaused_ = paused_;
            if (lastPaused_) {
                // The input is told of each pause change once.
                readPauseResult_ = ff::av_read_pause(ic_);
            } else {
                ff::av_read_play(ic_);
            }
        }
        if (seekReq_) {
            HandleSeekRequest(eof);
        }

        // Reading pauses while the combined queue size exceeds MaxQueueSize, or while every open
        // stream already holds enough: audio by size, video and subtitles by count.
        const std::int64_t queued = audioq_.Size() + videoq_.Size() + subtitleq_.Size();
        const bool enough = (!HasAudio() || audioq_.Size() > MinAudioQueueSize) &&
                            (!HasVideo() || videoq_.Count() > MinFrames) &&
                            (!HasSubtitle() || subtitleq_.Count() > MinFrames);
        if (queued > MaxQueueSize || enough) {
            Sleep(10);
            continue;
        }
        // The libraries flag the end of the byte stream while packets may still be buffered
        // in the demuxer, so only a read that returned the end counts.
        if (eof) {
            // At the end, the video queue gets an end packet and FrameShown is set; eof_ follows
            // once all three queues have drained.
            if (HasVideo()) {
                videoq_.PutEnd(videoIndex_);
                host_.FrameShown().SetEvent();
            }
            Sleep(10);
            if (audioq_.Size() + videoq_.Size() + subtitleq_.Size() == 0) {
                eof_ = true;
            }
            continue;
        }

        insideRead_ = true;
        const int rc = ff::av_read_frame(ic_, packet.get());
        insideRead_ = false;
        // A read cut short by a close drops its packet and ends the loop.
        if (abortRequest_) {
            ff::av_packet_unref(packet.get());
            break;
        }
        if (rc < 0) {
            // EAGAIN means nothing is ready yet; the read is tried again after 10 ms.
            if (rc == AVERROR(EAGAIN)) {
                Sleep(10);
                continue;
            }
            if (HasVideo()) {
                host_.FrameShown().SetEvent();
            }
            // The end or an error is logged once per seek, and never for image sequences.
            if (!imageSequence_ && !eofLogged_) {
                eofLogged_ = true;
                if (rc == AVERROR_EOF) {
                    Log(llInfo, "reach end of file: " + fileName_);
                } else {
                    char text[64];
                    std::snprintf(text, sizeof text, "error #%d while reading file: ", rc);
                    Log(llError, text + fileName_);
                }
            }
            if (rc == AVERROR_EOF) {
                eof = true;
            }
            // A broken byte stream ends reading for good; other errors are retried every 100 ms.
            if (ic_->pb && ic_->pb->error) {
                ioError_ = true;
                break;
            }
            Sleep(100);
            continue;
        }
        // inputPos_ is the byte offset just past the last packet whose position is known.
        if (packet->pos >= 0) {
            inputPos_ = packet->pos + packet->size;
        }
        if (packet->stream_index == audioIndex_) {
            audioq_.Put(packet.get());
        } else if (packet->stream_index == videoIndex_) {
            videoq_.Put(packet.get());
        } else if (packet->stream_index == subtitleIndex_) {
            subtitleq_.Put(packet.get());
        } else {
            ff::av_packet_unref(packet.get());
        }
    }

    // An input that broke ends the playback; the file stays open until the close.
    if (ioError_) {
        host_.PostPlayEvent({peQuit});
    }
    // Teardown waits for abortRequest_, so it happens in this thread only after a close.
    while (!abortRequest_) {
        Sleep(10);
    }
    // Streams are closed before the probe detaches and the input closes, since CloseStream reads
    // ic_->streams.
    CloseStream(audioIndex_);
    CloseStream(videoIndex_);
    CloseStream(subtitleIndex_);
    host_.DetachProbe();
    CloseLibraryInput(&ic_);
}

} // namespace vek
