/*
 * Creates an output container's video, audio and subtitle streams from the pending per-type
 * settings held in TCustomFFmpeg. Unless a stream is copied, each new_*_stream first chooses an
 * encoder. CreateOutputStream then adds the stream and a codec context, stored by file slot and
 * stream index. The caller fills in the type's fields, records the named encoder in OutputEncoders
 * and calls FinishOutputStream. The pending values of that type are consumed, so the next stream
 * of the type starts from defaults: codec name, language, copy flag, bitstream filters and codec
 * options.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/CustomFFmpeg.h"
#include "media/DoubleToRational.h"
#include "media/FFLogger.h"

namespace vek {

namespace {

// The strictness set on the type's option context, or FF_COMPLIANCE_NORMAL when that type has no
// context.
int Strictness(const TOptionContexts& contexts, AVMediaType type)
{
    const AVCodecContext* context = contexts.CodecContexts[type];
    return context ? context->strict_std_compliance : FF_COMPLIANCE_NORMAL;
}

// The nearest listed rate by value; the first on a tie.
AVRational NearestFrameRate(AVRational rate, const AVRational* list)
{
    // The list ends at an entry of {0, 0}. If that is its first entry, the terminator itself is
    // returned. Example: 23976/1000 against 24000/1001, 24 and 25 lies about 0.00002 from the
    // first entry and picks it.
    const AVRational* best = list;
    double bestDistance = 1e300;
    for (const AVRational* r = list; r->num || r->den; ++r) {
        const double distance = std::fabs(av_q2d(*r) - av_q2d(rate));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = r;
        }
    }
    return *best;
}

std::uint16_t* CopyMatrix(const TQuantMatrix& matrix)
{
    // Allocated with av_malloc, like the other buffers handed to the codec context. A null result
    // is passed on unchanged.
    auto* copy = static_cast<std::uint16_t*>(ff::av_malloc(sizeof(std::uint16_t) * 64));
    if (copy) {
        std::memcpy(copy, matrix.data(), sizeof(std::uint16_t) * 64);
    }
    return copy;
}

// "start,end,q" entries separated by "/".
void ParseRcOverride(AVCodecContext* context, const std::string& text)
{
    std::vector<RcOverride> entries;
    std::size_t begin = 0;
    // The <= lets the item after the last '/' (or the whole text when there is none) be read;
    // begin then passes the end by one. An empty item, such as one after a trailing '/', fails the
    // parse and throws.
    while (begin <= text.size()) {
        std::size_t end = text.find('/', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string item = text.substr(begin, end - begin);
        int start = 0;
        int stop = 0;
        int q = 0;
        // Each item must hold exactly three integers.
        if (std::sscanf(item.c_str(), "%d,%d,%d", &start, &stop, &q) != 3) {
            throw FFmpegException("error parsing rc_override");
        }
        RcOverride entry{};
        entry.start_frame = start;
        entry.end_frame = stop;
        // A positive q fixes the quantiser. Zero or a negative value sets a quality factor of -q
        // percent instead. Example: "0,99,3/100,199,-50" gives frames 0-99 qscale 3, and frames
        // 100-199 qscale 0 with quality_factor 0.5.
        if (q > 0) {
            entry.qscale = q;
            entry.quality_factor = 1.0f;
        } else {
            entry.qscale = 0;
            entry.quality_factor = static_cast<float>(-q) / 100.0f;
        }
        entries.push_back(entry);
        begin = end + 1;
    }
    // The entries are copied into an av_mallocz table. Any earlier table is freed before the new
    // table and its count are stored.
    auto* table = static_cast<RcOverride*>(ff::av_mallocz(sizeof(RcOverride) * entries.size()));
    if (!table) {
        throw FFmpegException("error parsing rc_override");
    }
    std::memcpy(table, entries.data(), sizeof(RcOverride) * entries.size());
    ff::av_freep(&context->rc_override);
    context->rc_override = table;
    context->rc_override_count = static_cast<int>(entries.size());
}

} // namespace

// The encoder a new stream of the type is made for: the named one (lookup failures raise the
// lookup's text), else the first encoder of the codec the container and file name suggest.
static const AVCodec* ChooseEncoder(TCustomFFmpeg& e, AVFormatContext* oc, AVMediaType type, std::string& codecName,
                                    const AVCodec** named, AVCodecID* guessed)
{
    *named = nullptr;
    *guessed = AV_CODEC_ID_NONE;
    if (!codecName.empty()) {
        // On a failed lookup the name is cleared before throwing, so the next stream of the type
        // does not try it again.
        if (!e.FindCodec(codecName, type, true, Strictness(e.OptionContexts, type), named)) {
            codecName.clear();
            throw FFmpegException(e.LastError);
        }
        return *named;
    }
    if (type == AVMEDIA_TYPE_SUBTITLE) {
        // Subtitles take the container's own encoder (ASS in Matroska); the output was only
        // given a subtitle stream when that encoder exists and fits the source.
        *named = oc->oformat->subtitle_codec == AV_CODEC_ID_NONE ? nullptr
                                                                 : ff::avcodec_find_encoder(oc->oformat->subtitle_codec);
        return *named;
    }
    *guessed = ff::av_guess_codec(oc->oformat, nullptr, oc->url, nullptr, type);
    return *guessed == AV_CODEC_ID_NONE ? nullptr : ff::avcodec_find_encoder(*guessed);
}

// The steps every new output stream shares. Returns the stream and its codec context, made
// for the encoder (none for copied streams) so that the encoder's own defaults apply.
static std::pair<AVStream*, AVCodecContext*> CreateOutputStream(TCustomFFmpeg& e, AVFormatContext* oc, int fileIndex,
                                                                AVMediaType type, std::string& codecName,
                                                                TBitstreamFilterChain& pendingFilters,
                                                                std::uint32_t tag, const AVCodec* encoder)
{
    // slot indexes the per-file tables. n, below, is the new stream's index within the container.
    const auto slot = static_cast<size_t>(fileIndex);
    // MAX_STREAMS bounds the streams per container. Clearing the name on failure keeps it from
    // carrying over to the next stream.
    if (oc->nb_streams >= static_cast<unsigned>(MAX_STREAMS)) {
        codecName.clear();
        throw FFmpegException("Could not alloc stream");
    }
    AVStream* st = ff::avformat_new_stream(oc, nullptr);
    // With a null encoder (a copied stream, or none found), the context gets generic defaults.
    TCodecContextPtr context(st ? ff::avcodec_alloc_context3(encoder) : nullptr);
    if (!st || !context) {
        codecName.clear();
        throw FFmpegException("Could not alloc stream");
    }
    const auto n = static_cast<size_t>(st->index);
    // The stream id comes from StreamIdMap, by stream index.
    st->id = e.StreamIdMap[n];
    context->codec_type = type;
    st->codecpar->codec_type = type;
    if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
        context->thread_count = e.ThreadCount;
    }
    if (tag != 0) {
        context->codec_tag = tag;
    }
    // The pending filters are moved into the slot's table, then cleared, so the pending list is
    // empty whatever state the move left it in.
    e.BitstreamFilters[slot][n] = std::move(pendingFilters);
    pendingFilters.clear();
    // Each slot's tables grow to n + 1 entries. The context is owned by OutputCodecContexts; the
    // returned pointer only borrows it.
    e.OutputCodecContexts[slot].resize(n + 1);
    e.OutputCodecContexts[slot][n] = std::move(context);
    e.OutputStreamCopy[slot].resize(n + 1, false);
    e.OutputCodecOptions[slot].resize(n + 1);
    // The options are copied and the type's pending set is then cleared, so each stream gets only
    // the options given before it.
    e.OutputCodecOptions[slot][n] = e.PendingCodecOptions[type];
    e.PendingCodecOptions[type].Clear();
    return {st, e.OutputCodecContexts[slot][n].get()};
}

// The end of every stream creation: language, and the type's pending values released.
static void FinishOutputStream(AVStream* st, std::string& language, std::string& codecName)
{
    if (!language.empty()) {
        ff::av_dict_set(&st->metadata, "language", language.c_str(), 0);
        language.clear();
    }
    codecName.clear();
}

void TCustomFFmpeg::new_video_stream(AVFormatContext* Container, int FileIndex)
{
    const AVCodec* encoder = nullptr;
    const AVCodec* listed = nullptr;
    AVCodecID guessed = AV_CODEC_ID_NONE;
    // Copied streams choose no encoder. encoder is set only for a named codec, while listed also
    // holds an encoder found from the guessed id.
    if (!VideoStreamCopy) {
        listed = ChooseEncoder(*this, Container, AVMEDIA_TYPE_VIDEO, VideoCodecName, &encoder, &guessed);
    }
    auto [st, codec] = CreateOutputStream(*this, Container, FileIndex, AVMEDIA_TYPE_VIDEO, VideoCodecName,
                                          VideoBitstreamFilters, VideoCodecTag, listed);
    AVCodecContext* videoOptions = OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO];
    // Bit 1 of VideoGlobalHeader forces global headers. A value of 0 follows the container's
    // AVFMT_GLOBALHEADER flag, and bit 2 adds local headers. The video option context gets the
    // same flags.
    if ((VideoGlobalHeader & 1) || (VideoGlobalHeader == 0 && (Container->oformat->flags & AVFMT_GLOBALHEADER))) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (videoOptions) {
            videoOptions->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
    }
    if (VideoGlobalHeader & 2) {
        codec->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        if (videoOptions) {
            videoOptions->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        }
    }
    // FrameAspectRatio is the display aspect. The pixel aspect is that value times height over
    // width, with terms of at most 255. Example: 16/9 at 720x576 gives 1.4222, which is 64/45.
    // Without a picture size, a 4:3 frame shape is assumed.
    const AVRational aspect = FrameWidth * FrameHeight != 0
                                  ? DoubleToRational(static_cast<double>(FrameAspectRatio) * FrameHeight / FrameWidth, 255)
                                  : DoubleToRational(static_cast<double>(FrameAspectRatio) * 3.0 / 4.0, 255);
    if (VideoStreamCopy) {
        OutputStreamCopy[static_cast<size_t>(FileIndex)][static_cast<size_t>(st->index)] = true;
        st->sample_aspect_ratio = aspect;
        codec->sample_aspect_ratio = aspect;
    } else {
        // With no frame rate given, 25 fps is used.
        AVRational rate = FrameRate.num ? FrameRate : AVRational{25, 1};
        if (!listed) {
            codec->codec_id = guessed;
        }
        ApplyGenericOptions(OptionContexts, codec, videoOptions, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        // An encoder with a fixed rate list gets the nearest listed rate, unless ForceFps is set.
        // The time base is then the rate's inverse, for example 1/25.
        if (listed && listed->supported_framerates && !ForceFps) {
            rate = NearestFrameRate(rate, listed->supported_framerates);
        }
        codec->time_base = AVRational{rate.den, rate.num};
        codec->framerate = rate;
        st->avg_frame_rate = rate;
        codec->width = FrameWidth;
        codec->height = FrameHeight;
        codec->sample_aspect_ratio = aspect;
        codec->pix_fmt = static_cast<AVPixelFormat>(FramePixFmt);
        st->sample_aspect_ratio = aspect;
        if (listed && listed->pix_fmts) {
            bool supported = false;
            for (const AVPixelFormat* p = listed->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
                supported = supported || *p == codec->pix_fmt;
            }
            const bool limitedRange = codec->pix_fmt == AV_PIX_FMT_YUV420P || codec->pix_fmt == AV_PIX_FMT_YUV422P ||
                                      codec->pix_fmt == AV_PIX_FMT_YUV444P;
            // mjpegKeeps holds only for MJPEG at a negative strictness on one of the three
            // limited-range YUV formats.
            const bool mjpegKeeps = listed->id == AV_CODEC_ID_MJPEG && codec->strict_std_compliance < 0 && limitedRange;
            // The current MJPEG encoder lists the limited-range formats too, but opens them
            // only at strictness "unofficial"; otherwise they count as unsupported, as the
            // encoder's list used to say.
            if (listed->id == AV_CODEC_ID_MJPEG && !mjpegKeeps && limitedRange) {
                supported = false;
            }
            // A format the encoder does not take falls back to the first format in its list.
            if (!supported && !mjpegKeeps) {
                codec->pix_fmt = listed->pix_fmts[0];
            }
            // DV has 4:2:0 only for 625-line pictures; other sizes need the profile's own
            // format (4:1:1 for 525 lines, 4:2:2 for the HD sizes).
            if (listed->id == AV_CODEC_ID_DVVIDEO && codec->pix_fmt == AV_PIX_FMT_YUV420P && codec->height != 576) {
                codec->pix_fmt = codec->height == 480 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV422P;
            }
        }
        if (IntraOnly) {
            codec->gop_size = 0;
        }
        // With SameQuality alone, VideoQScale may be 0, and then global_quality is 0. Example:
        // qscale 4 gives 4 * FF_QP2LAMBDA.
        if (VideoQScale != 0 || SameQuality) {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            codec->global_quality = static_cast<int>(FF_QP2LAMBDA * VideoQScale);
        }
        if (IntraMatrix) {
            codec->intra_matrix = CopyMatrix(*IntraMatrix);
        }
        if (InterMatrix) {
            codec->inter_matrix = CopyMatrix(*InterMatrix);
        }
        if (!RcOverride.empty()) {
            ParseRcOverride(codec, RcOverride);
        }
        // An unset initial buffer occupancy starts at three quarters of the buffer. A buffer of
        // 1000000 starts at 750000.
        if (codec->rc_initial_buffer_occupancy == 0) {
            codec->rc_initial_buffer_occupancy = codec->rc_buffer_size * 3 / 4;
        }
        // The motion-estimation threshold has no counterpart in the current encoders.
        codec->intra_dc_precision = IntraDcPrecision - 8;
        if (Psnr) {
            codec->flags |= AV_CODEC_FLAG_PSNR;
        }
        if (Pass == 1) {
            codec->flags |= AV_CODEC_FLAG_PASS1;
        } else if (Pass == 2) {
            codec->flags |= AV_CODEC_FLAG_PASS2;
        }
    }
    // Null unless a codec was named. OpenEncoder then falls back to the context's own codec or its
    // id.
    OutputEncoders.push_back(encoder);
    FinishOutputStream(st, VideoLanguage, VideoCodecName);
    // The type's pending switches are reset for the next stream: copy is turned off and the pixel
    // format goes back to -1.
    VideoDisable = false;
    VideoStreamCopy = 0;
    FramePixFmt = -1;
}

void TCustomFFmpeg::new_audio_stream(AVFormatContext* Container, int FileIndex)
{
    const AVCodec* encoder = nullptr;
    const AVCodec* listed = nullptr;
    AVCodecID guessed = AV_CODEC_ID_NONE;
    if (!AudioStreamCopy) {
        listed = ChooseEncoder(*this, Container, AVMEDIA_TYPE_AUDIO, AudioCodecName, &encoder, &guessed);
    }
    auto [st, codec] = CreateOutputStream(*this, Container, FileIndex, AVMEDIA_TYPE_AUDIO, AudioCodecName,
                                          AudioBitstreamFilters, AudioCodecTag, listed);
    AVCodecContext* audioOptions = OptionContexts.CodecContexts[AVMEDIA_TYPE_AUDIO];
    // Audio follows only the container's global-header flag. There is no per-type override here.
    if (Container->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (audioOptions) {
            audioOptions->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
    }
    if (AudioStreamCopy) {
        OutputStreamCopy[static_cast<size_t>(FileIndex)][static_cast<size_t>(st->index)] = true;
        // A copied stream records only the channel count and rate that were asked for.
        ff::av_channel_layout_default(&codec->ch_layout, AudioChannels);
        codec->sample_rate = AudioSampleRate;
    } else {
        ApplyGenericOptions(OptionContexts, codec, audioOptions, AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
        if (!listed) {
            codec->codec_id = guessed;
        }
        // Values of -99999 and below mean that no audio quality was given.
        if (AudioQScale > -99999) {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            codec->global_quality = static_cast<int>(FF_QP2LAMBDA * AudioQScale);
        }
        ff::av_channel_layout_uninit(&codec->ch_layout);
        AVChannelLayout layout{};
        // A mask is used only when it converts and holds as many channels as were asked for;
        // otherwise the default layout for the count is used. Example: a stereo mask with 6
        // channels asked falls back to the default 6-channel layout.
        if (ChannelLayout != 0 && ff::av_channel_layout_from_mask(&layout, static_cast<std::uint64_t>(ChannelLayout)) >= 0 &&
            layout.nb_channels == AudioChannels) {
            ff::av_channel_layout_copy(&codec->ch_layout, &layout);
        } else {
            ff::av_channel_layout_default(&codec->ch_layout, AudioChannels);
        }
        ff::av_channel_layout_uninit(&layout);
        codec->sample_fmt = static_cast<AVSampleFormat>(AudioSampleFmt);
        codec->sample_rate = AudioSampleRate;
        if (listed && listed->sample_fmts) {
            bool supported = false;
            for (const AVSampleFormat* p = listed->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) {
                supported = supported || *p == codec->sample_fmt;
            }
            if (!supported) {
                codec->sample_fmt = listed->sample_fmts[0];
            }
        }
        if (listed && listed->supported_samplerates) {
            int best = listed->supported_samplerates[0];
            // Picks the nearest supported rate. The list ends at 0, and a tie keeps the earlier
            // entry. Example: 32000 against 44100 and 48000 picks 44100 and logs a warning.
            for (const int* r = listed->supported_samplerates; *r; ++r) {
                if (std::abs(*r - AudioSampleRate) < std::abs(best - AudioSampleRate)) {
                    best = *r;
                }
            }
            if (best != AudioSampleRate) {
                FFLogger().LogFmt(this, llWarning, "Requested sampling rate unsupported using closest supported (%d)",
                                  best);
            }
            codec->sample_rate = best;
        }
    }
    codec->time_base = AVRational{1, AudioSampleRate};
    OutputEncoders.push_back(encoder);
    FinishOutputStream(st, AudioLanguage, AudioCodecName);
    AudioDisable = false;
    AudioStreamCopy = 0;
}

void TCustomFFmpeg::new_subtitle_stream(AVFormatContext* Container, int FileIndex)
{
    const AVCodec* encoder = nullptr;
    AVCodecID guessed = AV_CODEC_ID_NONE;
    // Subtitles use the named encoder or the container's own. No guessed id is used for this type.
    if (!SubtitleStreamCopy) {
        ChooseEncoder(*this, Container, AVMEDIA_TYPE_SUBTITLE, SubtitleCodecName, &encoder, &guessed);
    }
    auto [st, codec] = CreateOutputStream(*this, Container, FileIndex, AVMEDIA_TYPE_SUBTITLE, SubtitleCodecName,
                                          SubtitleBitstreamFilters, SubtitleCodecTag, encoder);
    if (SubtitleStreamCopy) {
        OutputStreamCopy[static_cast<size_t>(FileIndex)][static_cast<size_t>(st->index)] = true;
    } else {
        // Without an encoder, the codec id stays AV_CODEC_ID_NONE.
        codec->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
        // The remembered subtitle options are applied like those of the other types.
        ApplyGenericOptions(OptionContexts, codec, OptionContexts.CodecContexts[AVMEDIA_TYPE_SUBTITLE],
                            AV_OPT_FLAG_SUBTITLE_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    }
    OutputEncoders.push_back(encoder);
    FinishOutputStream(st, SubtitleLanguage, SubtitleCodecName);
    SubtitleDisable = false;
    SubtitleStreamCopy = 0;
}

} // namespace vek
