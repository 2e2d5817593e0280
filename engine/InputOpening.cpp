/*
 * Opens one input file into the next free input slot. Pending user options become demuxer
 * parameters and forced decoder ids, then the file is opened and probed, a program can be
 * selected, and a start time leads to a keyframe seek or to a deferred one. Each stream then
 * writes its facts (size, aspect, pixel format, rate, channels) back into the pending option
 * fields and appends one InputDecoders entry. Custom inputs add chapters, languages and subtitle
 * headers through ApplyInputFacts, and ReadInputCadence replaces the frame rate for pulldown film.
 * The per-input codec names and channel are cleared before each return, so they apply only to the
 * open that follows them.
 */
#include <cstring>
#include <string>

#include "engine/CustomFFmpeg.h"
#include "engine/KeyframeSeek.h"
#include "media/CodecLock.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"
#include "media/LibraryFileName.h"
#include "media/LibraryFileOpener.h"

namespace vek {

namespace {

// Frees the dictionary when the scope ends, on every return or exception path after the parameters
// are built.
struct TDictionaryFree {
    AVDictionary* Dictionary = nullptr;
    ~TDictionaryFree() { ff::av_dict_free(&Dictionary); }
};

// Compliance level set on the option context of that media type, or the library's normal level
// when that type has no context; FindCodec gets it for the forced decoders.
int Strictness(const TOptionContexts& contexts, AVMediaType type)
{
    const AVCodecContext* context = contexts.CodecContexts[type];
    return context ? context->strict_std_compliance : FF_COMPLIANCE_NORMAL;
}

// Chapters on the input's time line (they start at its first time stamp), numbered from 1.
void AddInputChapters(AVFormatContext* ic, const TCustomInputFacts& facts)
{
    // Chapters the container already has are kept as they are; nothing is added when the facts
    // list no starts.
    if (ic->nb_chapters != 0 || facts.ChapterStarts.empty()) {
        return;
    }
    // Starts in the facts are offsets from the input's first time stamp (0 when unknown). Example:
    // start_time 1000000 and a fact of 5000000 gives a chapter start of 6000000 in AV_TIME_BASE
    // units.
    const std::int64_t origin = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    // The last chapter ends at the facts' duration, or else at the container's. An unknown end, or
    // one before the last start, is raised to that start, which gives a zero-length last chapter.
    std::int64_t end = facts.Duration > 0 ? facts.Duration : ic->duration;
    if (end == AV_NOPTS_VALUE || end < facts.ChapterStarts.back()) {
        end = facts.ChapterStarts.back();
    }
    for (size_t c = 0; c < facts.ChapterStarts.size(); ++c) {
        // The array grows by one slot per chapter. On an allocation failure the chapter is freed,
        // the chapters added so far stay and the rest are dropped.
        auto* chapter = static_cast<AVChapter*>(ff::av_mallocz(sizeof(AVChapter)));
        void* grown = chapter ? ff::av_realloc_array(ic->chapters, ic->nb_chapters + 1, sizeof(AVChapter*)) : nullptr;
        if (!grown) {
            ff::av_free(chapter);
            return;
        }
        ic->chapters = static_cast<AVChapter**>(grown);
        // Ids run from 1, and each chapter ends where the next one starts.
        chapter->id = static_cast<std::int64_t>(c) + 1;
        chapter->time_base = AV_TIME_BASE_Q;
        chapter->start = origin + facts.ChapterStarts[c];
        chapter->end = origin + (c + 1 < facts.ChapterStarts.size() ? facts.ChapterStarts[c + 1] : end);
        ff::av_dict_set(&chapter->metadata, "title", FormatText("Chapter %d", static_cast<int>(c) + 1).c_str(), 0);
        ic->chapters[ic->nb_chapters++] = chapter;
    }
}

} // namespace

// What a custom input (a DVD title) knows beyond its container: the chapters, the streams'
// languages and the subtitle decoder's header with the disc's colours.
void TCustomFFmpeg::ApplyInputFacts(AVFormatContext* ic)
{
    const TCustomInputFacts facts = LibraryInputFacts(ic);
    AddInputChapters(ic, facts);
    for (const TCustomInputFacts::TStreamFacts& wanted : facts.Streams) {
        AVStream* found = nullptr;
        // The facts name streams by the container's stream id, not by index; the first stream with
        // that id is used.
        for (unsigned i = 0; i < ic->nb_streams && !found; ++i) {
            if (ic->streams[i]->id == wanted.Id) {
                found = ic->streams[i];
            }
        }
        if (!found) {
            // A subtitle that first shows after the probed stretch has no stream yet.
            FFLogger().LogFmt(this, llWarning, "Stream 0x%02X of the input was not found; it is left out", wanted.Id);
            continue;
        }
        if (!wanted.Language.empty()) {
            ff::av_dict_set(&found->metadata, "language", wanted.Language.c_str(), 0);
        }
        AVCodecParameters* par = found->codecpar;
        // Extradata only fills a gap: a stream that already has a header keeps it. The copy gets
        // zeroed padding after it; when the allocation fails the stream stays without a header.
        if (!wanted.Extradata.empty() && par->extradata_size == 0) {
            const size_t size = wanted.Extradata.size();
            par->extradata = static_cast<std::uint8_t*>(ff::av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
            if (par->extradata) {
                std::memcpy(par->extradata, wanted.Extradata.data(), size);
                par->extradata_size = static_cast<int>(size);
            }
        }
    }
}

// The frame rate of film with soft pulldown is the rate of its coded frames: the container's
// rates tell the field rate, at which each frame would be written twice or more.
void TCustomFFmpeg::ReadInputCadence(AVFormatContext* ic)
{
    // Uses the slot this input is about to take, because InputCount rises only after the input is
    // stored.
    const size_t slot = static_cast<size_t>(InputCount);
    InputReadAhead[slot].clear();
    InputCadence[slot] = TSourceCadence{};
    // Only the first video stream that is not discarded is examined; the loop breaks after that
    // stream whatever its cadence turns out to be.
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || st->discard == AVDISCARD_ALL) {
            continue;
        }
        // Packets read while measuring the cadence go into this slot's read-ahead queue.
        const TSourceCadence cadence = ReadSourceCadence(ic, static_cast<int>(i), InputReadAhead[slot], Detelecine);
        InputCadence[slot] = cadence;
        if (cadence.Film || cadence.Telecined) {
            if (Verbose >= 0) {
                FFLogger().LogFmt(this, llInfo, "Stream #%d.%d is film at %d/%d fps shown at %d/%d fps by %s",
                                  InputCount, static_cast<int>(i), cadence.CodedRate.num, cadence.CodedRate.den,
                                  cadence.ShownRate.num, cadence.ShownRate.den,
                                  cadence.Film ? "repeated fields" : "fields woven 3:2");
            }
            // Runs after the stream loop has set FrameRate from r_frame_rate, so the coded film
            // rate wins over the container's rate.
            FrameRate = cadence.CodedRate;
        }
        break;
    }
}

bool TCustomFFmpeg::OpenInputFile(const std::string& FileName)
{
    // Too many inputs is an exception, not a false return; nothing has been allocated yet.
    if (InputCount >= MaxFiles) {
        throw FFmpegException(FormatText("max input files %d reached", MaxFiles));
    }
    const AVInputFormat* format = nullptr;
    // A forced format applies only to this input: its name is cleared once the format is found.
    if (!FormatName.empty()) {
        format = ff::av_find_input_format(FormatName.c_str());
        if (!format) {
            throw FFmpegException(FormatText("Unknown input format: \"%s\"", FormatName.c_str()));
        }
        FormatName.clear();
    }

    AVFormatContext* ic = ff::avformat_alloc_context();
    if (!ic) {
        throw FFmpegException("avformat_alloc_context failed");
    }
    bool opened = false;
    // Common failure exit. It clears the per-input codec names and channel, closes the input when
    // it was opened or only frees the context otherwise, and returns false.
    auto release = [&] {
        VideoCodecName.clear();
        AudioCodecName.clear();
        SubtitleCodecName.clear();
        VideoChannel = 0;
        if (opened) {
            CloseLibraryInput(&ic);
        } else {
            ff::avformat_free_context(ic);
        }
        return false;
    };

    // The open parameters of raw and capture formats are demuxer options now; demuxers
    // without them leave them unused.
    TDictionaryFree parameters;
    // Sample rate and channel count are always passed, so a raw audio input is read with the
    // pending values (44100 and 2 after ResetOptions).
    ff::av_dict_set(&parameters.Dictionary, "sample_rate", std::to_string(AudioSampleRate).c_str(), 0);
    ff::av_dict_set(&parameters.Dictionary, "channels", std::to_string(AudioChannels).c_str(), 0);
    // Rate, size and pixel format are passed only when they were set, so a probed input keeps its
    // own values.
    if (FrameRate.num > 0 && FrameRate.den > 0) {
        ff::av_dict_set(&parameters.Dictionary, "framerate",
                        FormatText("%d/%d", FrameRate.num, FrameRate.den).c_str(), 0);
    }
    if (FrameWidth > 0 && FrameHeight > 0) {
        ff::av_dict_set(&parameters.Dictionary, "video_size", FormatText("%dx%d", FrameWidth, FrameHeight).c_str(), 0);
    }
    if (FramePixFmt >= 0) {
        if (const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(FramePixFmt))) {
            ff::av_dict_set(&parameters.Dictionary, "pixel_format", name, 0);
        }
    }
    if (VideoChannel != 0) {
        ff::av_dict_set(&parameters.Dictionary, "channel", std::to_string(VideoChannel).c_str(), 0);
    }
    if (!VideoStandard.empty()) {
        ff::av_dict_set(&parameters.Dictionary, "standard", VideoStandard.c_str(), 0);
    }

    ApplyGenericOptions(OptionContexts, ic, OptionContexts.FormatContext, AV_OPT_FLAG_DECODING_PARAM);

    const AVCodec* forced[3] = {};
    const std::string* names[3] = {&VideoCodecName, &AudioCodecName, &SubtitleCodecName};
    const AVMediaType types[3] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE};
    // A FindCodec failure ends the open. A codec that was found forces the demuxer's codec id for
    // its media type.
    for (int i = 0; i < 3; ++i) {
        if (!FindCodec(*names[i], types[i], false, Strictness(OptionContexts, types[i]), &forced[i])) {
            return release();
        }
    }
    if (forced[0]) {
        ic->video_codec_id = forced[0]->id;
    }
    if (forced[1]) {
        ic->audio_codec_id = forced[1]->id;
    }
    if (forced[2]) {
        ic->subtitle_codec_id = forced[2]->id;
    }
    ic->flags |= AVFMT_FLAG_NONBLOCK;
    // PgmyuvInput overrides any forced video codec.
    if (PgmyuvInput) {
        ic->video_codec_id = AV_CODEC_ID_PGMYUV;
    }

    const std::string libraryName = ToLibraryFileName(FileName);
    const int openResult = OpenLibraryInput(&ic, libraryName, format, &parameters.Dictionary);
    // On failure the helper has already freed the context, so release() is not used; the same
    // fields are cleared by hand, and LastError gets a text built from the file name and the error
    // code.
    if (openResult < 0) {
        // The helper freed the context.
        ic = nullptr;
        LastError = ErrorText(FileName, openResult);
        VideoCodecName.clear();
        AudioCodecName.clear();
        SubtitleCodecName.clear();
        VideoChannel = 0;
        return false;
    }
    opened = true;

    // Every stream is discarded first. The streams of the program with this id are then enabled
    // again and the other programs are discarded. Example: program 2 with streams 0 and 3 leaves
    // streams 1 and 2 discarded.
    if (ProgramId != 0) {
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            ic->streams[i]->discard = AVDISCARD_ALL;
        }
        bool found = false;
        for (unsigned i = 0; i < ic->nb_programs; ++i) {
            AVProgram* program = ic->programs[i];
            if (program->id == ProgramId) {
                found = true;
                for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
                    ic->streams[program->stream_index[k]]->discard = AVDISCARD_DEFAULT;
                }
            } else {
                program->discard = AVDISCARD_ALL;
            }
        }
        // When no program has the id, ProgramId stays set and the open fails.
        if (!found) {
            LastError = "Specified program id not found";
            return release();
        }
        // Cleared so the program choice applies only to this input.
        ProgramId = 0;
    }

    if (LoopInput) {
        // Looping is the image demuxer's own option now; other demuxers do not know it.
        ff::av_opt_set(ic, "loop", "1", AV_OPT_SEARCH_CHILDREN);
    }

    int probeResult;
    {
        // Probing opens decoders, so it runs under the shared codec lock.
        std::lock_guard lock(CodecLock());
        probeResult = ff::avformat_find_stream_info(ic, nullptr);
    }
    if (probeResult < 0 && Verbose >= 0) {
        LastError = FormatText("%s: could not find codec parameters", FileName.c_str());
        FFLogger().Log(this, llVerbose, LastError);
        return release();
    }

    ApplyInputFacts(ic);

    // The seek target is on the file's clock. Example: StartTime 10000000 and start_time 1400000
    // gives 11400000.
    std::int64_t target = StartTime;
    if (ic->start_time != AV_NOPTS_VALUE) {
        target += ic->start_time;
    }
    InputSeekPending[static_cast<size_t>(InputCount)] = 0;
    // The input counts as sought only when a start time was given and time stamps are not copied.
    InputSought[static_cast<size_t>(InputCount)] = StartTime != 0 && !CopyTs;
    if (StartTime != 0 && ic->nb_programs >= 2) {
        // Each program runs on its own clock: the seek waits until the mapped streams tell
        // which one counts (set-up).
        InputSeekPending[static_cast<size_t>(InputCount)] = StartTime;
    } else if (StartTime != 0) {
        // A failed seek is not an error; it is logged only when Verbose is above 0.
        if (!SeekToKeyframeBefore(ic, -1, target) && Verbose > 0) {
            FFLogger().LogFmt(this, llVerbose, "%s: could not seek to position %0.3f", FileName.c_str(),
                              static_cast<double>(target) / AV_TIME_BASE);
        }
    }
    // The start time is used up by this input.
    StartTime = 0;

    const AVCodecContext* videoOptions = OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO];
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type < AVMEDIA_TYPE_UNKNOWN || par->codec_type > AVMEDIA_TYPE_ATTACHMENT) {
            throw FFmpegException("invalid codec_type");
        }
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            // Each video stream overwrites the pending frame values, so with several video streams
            // the values of the last one remain.
            FrameHeight = par->height;
            FrameWidth = par->width;
            // The stream's sample aspect comes before the codec's. The display aspect is width ×
            // sar / height: 720x576 with sar 16/15 gives 720 × 1.0667 / 576 = 1.333. Without a
            // size the ratio stays the sar, or 4/3 when the sar is unknown too.
            const AVRational sar = st->sample_aspect_ratio.num ? st->sample_aspect_ratio : par->sample_aspect_ratio;
            FrameAspectRatio = sar.num ? static_cast<float>(av_q2d(sar)) : 0.0f;
            if (FrameWidth != 0 && FrameHeight != 0) { // the product overflows for huge sizes
                FrameAspectRatio = FrameAspectRatio != 0
                                       ? static_cast<float>(FrameWidth) * FrameAspectRatio / static_cast<float>(FrameHeight)
                                       : static_cast<float>(FrameWidth) / static_cast<float>(FrameHeight);
            } else if (FrameAspectRatio == 0) {
                FrameAspectRatio = 4.0f / 3.0f;
            }
            // An unknown pixel format is stored as 0, not as -1.
            FramePixFmt = par->format == AV_PIX_FMT_NONE ? 0 : par->format;
            // With lowres decoding the pending size is the reduced one: lowres 1 turns 1920x1080
            // into 960x540.
            if (videoOptions && videoOptions->lowres > 0) {
                FrameHeight >>= videoOptions->lowres;
                FrameWidth >>= videoOptions->lowres;
            }
            // The decoder's own rate is the stream's average rate now.
            const AVRational rate = st->r_frame_rate;
            const AVRational average = st->avg_frame_rate;
            // This only logs; FrameRate takes the container's r_frame_rate either way.
            if (average.num && rate.num && av_cmp_q(average, rate) != 0 && Verbose >= 0) {
                FFLogger().LogFmt(this, llInfo,
                                  "Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) "
                                  "-> %2.2f (%d/%d)",
                                  static_cast<int>(i), av_q2d(average), average.num, average.den, av_q2d(rate),
                                  rate.num, rate.den);
            }
            FrameRate = rate;
            // Each stream, of every type, appends one entry, so InputDecoders follows stream
            // order.
            InputDecoders.push_back(forced[0]);
            if (VideoDisable) {
                st->discard = AVDISCARD_ALL;
            } else if (VideoDiscard != 0) {
                // VideoDiscard is used directly as an AVDiscard level.
                st->discard = static_cast<AVDiscard>(VideoDiscard);
            }
            break;
        }
        case AVMEDIA_TYPE_AUDIO:
            // Only a native-order layout is kept as a mask; any other order leaves 0 and only the
            // channel count.
            ChannelLayout = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                                ? static_cast<std::int64_t>(par->ch_layout.u.mask)
                                : 0;
            AudioChannels = par->ch_layout.nb_channels;
            AudioSampleRate = par->sample_rate;
            AudioSampleFmt = par->format;
            InputDecoders.push_back(forced[1]);
            if (AudioDisable) {
                st->discard = AVDISCARD_ALL;
            }
            break;
        case AVMEDIA_TYPE_DATA:
            // An empty entry keeps the table aligned with the stream order.
            InputDecoders.push_back(nullptr);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            InputDecoders.push_back(forced[2]);
            if (SubtitleDisable) {
                st->discard = AVDISCARD_ALL;
            }
            break;
        default:
            InputDecoders.push_back(nullptr);
            break;
        }
    }

    ReadInputCadence(ic);

    // TotalDuration holds the longest known input duration; it starts at -1.
    if (ic->duration != AV_NOPTS_VALUE && ic->duration > TotalDuration) {
        TotalDuration = ic->duration;
    }
    InputFiles[static_cast<size_t>(InputCount)] = ic;
    // Shifts this input's time stamps so that the start target lands at the pending offset. With
    // CopyTs the stamps stay as they are and only the pending offset applies. Example: pending 0
    // and target 11400000 give -11400000.
    InputTsOffset[static_cast<size_t>(InputCount)] = CopyTs ? InputTsOffsetPending : InputTsOffsetPending - target;
    if (Verbose >= 0) {
        ff::av_dump_format(ic, InputCount, libraryName.c_str(), 0);
    }
    // The slot is taken only here, after every failure return.
    ++InputCount;
    // What a custom input asks for its conversion (the DVD title's channel count and
    // deinterlacing) counts as given after the input, so the output's own options still win.
    for (const auto& [name, value] : LibraryInputConversionOptions(ic)) {
        SetOption(name, value);
    }
    // The per-input values are cleared so that the next input starts without them.
    VideoChannel = 0;
    VideoCodecName.clear();
    AudioCodecName.clear();
    SubtitleCodecName.clear();
    return true;
}

} // namespace vek
