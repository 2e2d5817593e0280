/*
 * Turns the configured inputs and outputs into the transcode tables and opens everything the loop
 * needs. SetupTranscode runs the steps in a fixed order. It builds flat input and output stream
 * tables, maps each output stream to a source, and seeks and offsets inputs by the mapped program.
 * It then sets up copying or encoding per stream and opens encoders, decoders and then subtitle
 * encoders. Last come subtitle burning, metadata, chapters, bitstream filters and headers.
 * Failures throw FFmpegException, mostly through FailSetUp; OpenedEncoders and OpenedDecoders
 * track what CloseOpenedCodecs and ReleaseTables must close.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/CustomFFmpeg.h"
#include "engine/KeyframeSeek.h"
#include "engine/H264Levels.h"
#include "media/CodecLock.h"
#include "media/FFLogger.h"
#include "media/FFUtils.h"
#include "media/ReadWholeFile.h"
#include "platform/Text.h"

namespace vek {

namespace {

struct TDictionary {
    AVDictionary* Items = nullptr;
    // Frees whatever entries an open call left unused.
    ~TDictionary() { ff::av_dict_free(&Items); }
};

// A monotonic clock, in microseconds.
std::int64_t ClockMicros() { return ff::av_gettime_relative(); }

// How much of a stream the probe found: the picture size of video, the channels of audio.
std::int64_t ProbedRank(const AVCodecParameters* par)
{
    // Example: 1920x1080 ranks 2073600, a 6-channel track ranks 6. Negative probe values count as
    // 0, and other types rank 0.
    switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return static_cast<std::int64_t>(std::max(par->width, 0)) * std::max(par->height, 0);
    case AVMEDIA_TYPE_AUDIO:
        return std::max(par->ch_layout.nb_channels, 0);
    default:
        return 0;
    }
}

} // namespace

void TCustomFFmpeg::DumpOutputs()
{
    for (int i = 0; i < OutputCount; ++i) {
        // In Join mode every slot holds the same container, so only the first is dumped.
        if (Join && i > 0) {
            break;
        }
        AVFormatContext* oc = OutputFiles[static_cast<size_t>(i)];
        ff::av_dump_format(oc, i, oc->url ? oc->url : "", 1);
    }
}

// Never returns: the outputs are shown, and the text is logged and then thrown.
void TCustomFFmpeg::FailSetUp(const std::string& text)
{
    DumpOutputs();
    FFLogger().Log(this, llError, text);
    throw FFmpegException(text);
}

void TCustomFFmpeg::BuildInputTables()
{
    for (int i = 0; i < InputCount; ++i) {
        AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
        TInputFile file;
        // All files' streams form one flat list, and each file records where its own streams
        // begin. Example: with 3 streams in file 0, file 1's first stream is at index 3.
        file.IstIndex = static_cast<int>(Tables.InputStreams.size());
        file.NbStreams = static_cast<int>(ic->nb_streams);
        Tables.InputFiles.push_back(file);
        for (unsigned k = 0; k < ic->nb_streams; ++k) {
            TInputStream ist;
            ist.FileIndex = i;
            ist.StreamIndex = static_cast<int>(k);
            ist.St = ic->streams[k];
            ist.FromSeek = InputSought[static_cast<size_t>(i)];
            const TSourceCadence& cadence = InputCadence[static_cast<size_t>(i)];
            // The probed cadence applies only to the stream it was read from.
            if ((cadence.Film || cadence.Telecined) && cadence.StreamIndex == static_cast<int>(k)) {
                ist.Film = cadence.Film;
                ist.Telecined = cadence.Telecined;
                ist.ShownRate = cadence.ShownRate;
            }
            // With rate emulation, each stream is timed from its own start clock.
            if (RateEmulation) {
                ist.Start = ClockMicros();
            }
            Tables.InputStreams.push_back(std::move(ist));
        }
    }
}

void TCustomFFmpeg::BuildOutputTables()
{
    int total = 0;
    for (int j = 0; j < OutputCount; ++j) {
        AVFormatContext* oc = OutputFiles[static_cast<size_t>(j)];
        // An output without streams is shown and then refused.
        if (oc->nb_streams == 0) {
            ff::av_dump_format(oc, j, oc->url ? oc->url : "", 1);
            throw FFmpegException(FormatText("Output file #%d does not contain any stream", j));
        }
        if (j == 0) {
            // SegmentSize is the first output's stream count, the size of one joined segment.
            Tables.SegmentSize = static_cast<int>(oc->nb_streams);
        }
        total += static_cast<int>(oc->nb_streams);
    }
    // When any maps are given there must be exactly one per output stream, because MapStreams
    // takes them by output position.
    if (!StreamMaps.empty() && static_cast<int>(StreamMaps.size()) != total) {
        throw FFmpegException("Number of stream maps must match number of output streams");
    }
    for (const TStreamMap& map : StreamMaps) {
        auto exists = [this](int file, int stream) {
            return file >= 0 && file < InputCount && stream >= 0 &&
                   stream < static_cast<int>(InputFiles[static_cast<size_t>(file)]->nb_streams);
        };
        // Both the source stream and the sync stream must exist in the inputs.
        if (!exists(map.FileIndex, map.StreamIndex)) {
            throw FFmpegException(FormatText("Could not find input stream #%d.%d", map.FileIndex, map.StreamIndex));
        }
        if (!exists(map.SyncFileIndex, map.SyncStreamIndex)) {
            throw FFmpegException(
                FormatText("Could not find sync stream #%d.%d", map.SyncFileIndex, map.SyncStreamIndex));
        }
    }
    for (int j = 0; j < OutputCount; ++j) {
        AVFormatContext* oc = OutputFiles[static_cast<size_t>(j)];
        // Join mode registers one container several times: its streams live in its first slot.
        int owner = j;
        // Example: slots 0, 1 and 2 registered with the same container all give owner 0, so their
        // contexts and copy flags come from slot 0.
        while (owner > 0 && OutputFiles[static_cast<size_t>(owner - 1)] == oc) {
            --owner;
        }
        for (unsigned k = 0; k < oc->nb_streams; ++k) {
            TOutputStream ost;
            ost.FileIndex = j;
            ost.Index = static_cast<int>(k);
            ost.St = oc->streams[k];
            ost.Enc = OutputCodecContexts[static_cast<size_t>(owner)][k].get();
            ost.StreamCopy = OutputStreamCopy[static_cast<size_t>(owner)][k];
            Tables.OutputStreams.push_back(std::move(ost));
        }
    }
}

void TCustomFFmpeg::MapStreams()
{
    auto& ists = Tables.InputStreams;
    // Of an input of several programs, the automatic choice takes the streams of one program:
    // the one of the first stream it chose (their clocks and contents are not the same).
    std::vector<const AVProgram*> chosenProgram(static_cast<size_t>(InputCount), nullptr);
    // While no program has been chosen for the file, every stream qualifies.
    auto inChosenProgram = [&](const TInputStream& ist) {
        const AVProgram* program = chosenProgram[static_cast<size_t>(ist.FileIndex)];
        if (!program) {
            return true;
        }
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
            if (static_cast<int>(program->stream_index[k]) == ist.StreamIndex) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < Tables.OutputStreams.size(); ++i) {
        TOutputStream& ost = Tables.OutputStreams[i];
        const AVMediaType type = ost.Enc->codec_type;
        if (!StreamMaps.empty()) {
            const TStreamMap& map = StreamMaps[i];
            // A map's file.stream becomes a flat index. A type mismatch is refused after the
            // outputs are shown.
            const int source = Tables.InputFiles[static_cast<size_t>(map.FileIndex)].IstIndex + map.StreamIndex;
            const AVMediaType sourceType = ists[static_cast<size_t>(source)].St->codecpar->codec_type;
            if (sourceType != type) {
                DumpOutputs();
                throw FFmpegException(FormatText("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)",
                                                 map.FileIndex, map.StreamIndex, MediaTypeName(sourceType).c_str(),
                                                 ost.FileIndex, ost.Index, MediaTypeName(type).c_str()));
            }
            ost.SourceIndex = source;
            // The sync stream may be a different stream from the source.
            ost.SyncIndex = Tables.InputFiles[static_cast<size_t>(map.SyncFileIndex)].IstIndex + map.SyncStreamIndex;
        } else {
            int best = -1;
            std::int64_t bestRank = -1;
            // Within the chosen program first; a type it lacks may come from another one.
            for (int pass = 0; pass < 2 && best < 0; ++pass) {
                for (size_t k = 0; k < ists.size(); ++k) {
                    const TInputStream& ist = ists[k];
                    // A stream whose Discard is still set has not been taken yet, so each stream
                    // goes to one output at most here. Streams discarded entirely, or of another
                    // type, are skipped.
                    if (!ist.Discard || ist.St->discard == AVDISCARD_ALL || ist.St->codecpar->codec_type != type) {
                        continue;
                    }
                    if (pass == 0 && !inChosenProgram(ist)) {
                        continue;
                    }
                    // In Join mode, an output segment takes only the input with the same index.
                    if (Join && ist.FileIndex != ost.FileIndex) {
                        continue;
                    }
                    // With ProgramId set, a stream in no program is skipped, and so is a stream
                    // whose program has another id.
                    if (ProgramId != 0 &&
                        !ff::av_find_program_from_stream(InputFiles[static_cast<size_t>(ist.FileIndex)], nullptr,
                                                         ist.StreamIndex)) {
                        continue;
                    }
                    if (ProgramId != 0) {
                        const AVProgram* program = ff::av_find_program_from_stream(
                            InputFiles[static_cast<size_t>(ist.FileIndex)], nullptr, ist.StreamIndex);
                        if (program->id != ProgramId) {
                            continue;
                        }
                    }
                    // The probe's frame count is private now (and most containers keep none): what
                    // the probe found of the stream ranks it instead.
                    const std::int64_t rank = ProbedRank(ist.St->codecpar);
                    // The highest rank wins; on a tie the earlier stream stays.
                    if (rank > bestRank) {
                        bestRank = rank;
                        best = static_cast<int>(k);
                    }
                }
            }
            // Last resort when no unused stream fits: any stream of the type, even one already
            // taken. The last match in the list wins.
            if (best < 0 && ProgramId == 0 && !Join) {
                for (size_t k = 0; k < ists.size(); ++k) {
                    if (ists[k].St->discard != AVDISCARD_ALL && ists[k].St->codecpar->codec_type == type) {
                        best = static_cast<int>(k);
                    }
                }
            }
            if (best < 0) {
                DumpOutputs();
                throw FFmpegException(FormatText("Could not find input stream matching output stream #%d.%d (%s)",
                                                 ost.FileIndex, ost.Index, MediaTypeName(type).c_str()));
            }
            ost.SourceIndex = best;
            ost.SyncIndex = best;
            const TInputStream& chosen = ists[static_cast<size_t>(best)];
            const AVFormatContext* ic = InputFiles[static_cast<size_t>(chosen.FileIndex)];
            // For a file with more than one program, the program is fixed once, from the first
            // stream chosen automatically.
            if (ic->nb_programs > 1 && !chosenProgram[static_cast<size_t>(chosen.FileIndex)]) {
                chosenProgram[static_cast<size_t>(chosen.FileIndex)] =
                    ff::av_find_program_from_stream(const_cast<AVFormatContext*>(ic), nullptr, chosen.StreamIndex);
            }
        }
        // Marks the source as used, so its packets are read and passed on.
        ists[static_cast<size_t>(ost.SourceIndex)].Discard = false;
        ost.Active = true;
    }
}

void TCustomFFmpeg::SetupStreamCopy(TOutputStream& Ost, TInputStream& Ist)
{
    const AVCodecParameters* in = Ist.St->codecpar;
    // Keeps the extradata size clear of INT_MAX, with room for 8 more bytes.
    if (in->extradata_size > INT_MAX - 8) {
        throw FFmpegException("icodec.extradata_size is invalid (too large)");
    }
    AVFormatContext* oc = OutputFiles[static_cast<size_t>(Ost.FileIndex)];
    const std::uint32_t givenTag = Ost.Enc->codec_tag;
    switch (in->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        // Copied video is never decoded, so every frame-level stage is refused with it.
        if (OnCustomHook) {
            throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
        }
        if (FrameHooksActive) {
            throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
        }
        if (CurrentPreviewFlags() != 0) {
            throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
        }
        break;
    case AVMEDIA_TYPE_AUDIO:
        // Only the value 256 is accepted with copied audio.
        if (AudioVolume != 256) {
            throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
        }
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        break;
    default:
        throw FFmpegException("invalid codec_type of output stream");
    }
    AVCodecParameters* out = Ost.St->codecpar;
    // The aspect ratio set on the stream when it was created is saved before the parameter copy
    // overwrites it.
    const AVRational sar = Ost.St->sample_aspect_ratio;
    if (ff::avcodec_parameters_copy(out, in) < 0) {
        throw FFmpegException("av_mallocz fail");
    }
    // A tag given for the stream wins. Otherwise the source's tag is kept when the container has
    // no tag table, maps that tag to the same codec, or knows no tag for the codec. In every other
    // case, 0 lets the muxer choose.
    if (givenTag != 0) {
        out->codec_tag = givenTag;
    } else {
        const AVCodecTag* const* table = oc->oformat->codec_tag;
        unsigned int tag = 0;
        const bool keep = !table || ff::av_codec_get_id(table, in->codec_tag) == in->codec_id ||
                          !ff::av_codec_get_tag2(table, in->codec_id, &tag);
        out->codec_tag = keep ? in->codec_tag : 0;
    }
    // block_align is cleared for MP3 with block_align 1, and for AC3.
    if (in->codec_type == AVMEDIA_TYPE_AUDIO &&
        ((in->codec_id == AV_CODEC_ID_MP3 && in->block_align == 1) || in->codec_id == AV_CODEC_ID_AC3)) {
        out->block_align = 0;
    }
    // The ratio the stream was made with (the source's, or the one "aspect" asked for) wins;
    // one that differs from the source's only by the rounding of the stored ratio keeps the
    // source's exact value.
    AVRational chosen = Ist.St->sample_aspect_ratio.num ? Ist.St->sample_aspect_ratio : in->sample_aspect_ratio;
    // Example: an "aspect" of 4:3 on 720x480 gives 8/9, against a source ratio of 10/11. They
    // differ by more than 1e-4, so 8/9 is used.
    if (in->codec_type == AVMEDIA_TYPE_VIDEO && sar.num &&
        (!chosen.num || std::fabs(av_q2d(sar) / av_q2d(chosen) - 1.0) > 1e-4)) {
        chosen = sar;
    }
    if (in->codec_type == AVMEDIA_TYPE_VIDEO) {
        out->sample_aspect_ratio = chosen;
    }
    // The stream's ratio is set for every type; the parameters' ratio only for video.
    Ost.St->sample_aspect_ratio = chosen;
    // The muxer chooses the final time base when the header is written; the source's is the hint.
    Ost.St->time_base = Ist.St->time_base;
    // The rates are copied unchanged from the source stream.
    Ost.St->avg_frame_rate = Ist.St->avg_frame_rate;
    Ost.St->r_frame_rate = Ist.St->r_frame_rate;
    Ost.Enc->time_base = Ist.St->time_base;
}

namespace {

// Whether an encoder codes at the rate a film is shown at ("29.97" as a profile writes it is
// 2997/100: near enough to 30000/1001).
bool AtShownRate(const AVCodecContext* enc, AVRational shown)
{
    // An unset framerate falls back to the inverse time base, so 1001/30000 gives 30000/1001.
    // 2997/100 against 30000/1001 has a ratio of about 0.999999, well inside 1e-4.
    const AVRational rate = enc->framerate.num > 0 ? enc->framerate : av_inv_q(enc->time_base);
    return shown.num > 0 && rate.num > 0 && std::fabs(av_q2d(rate) / av_q2d(shown) - 1.0) <= 1e-4;
}

} // namespace

TPulldown TCustomFFmpeg::PulldownOf(const TOutputStream& Ost, const TInputStream& Ist) const
{
    const AVCodecContext* enc = Ost.Enc;
    // Only soft-pulldown film encoded at its shown rate gets pulldown. Example: film shown at
    // 30000/1001 and encoded at that rate gives Fields for MPEG-2 720x480, and Frames for 352x240.
    if (!Ist.Film || !AtShownRate(enc, Ist.ShownRate)) {
        return TPulldown::None;
    }
    // MPEG-2 at full NTSC height codes fields (DVD, SVCD); smaller and progressive-only
    // pictures repeat frames.
    return enc->codec_id == AV_CODEC_ID_MPEG2VIDEO && enc->height >= 480 ? TPulldown::Fields : TPulldown::Frames;
}

void TCustomFFmpeg::SetupStreamEncoding(TOutputStream& Ost, TInputStream& Ist, int Position)
{
    AVCodecContext* enc = Ost.Enc;
    const AVCodecParameters* in = Ist.St->codecpar;
    switch (enc->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        if (enc->pix_fmt == AV_PIX_FMT_NONE) {
            throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
        }
        // Crop and CropActive both start from the pending crop values.
        Ost.VideoCrop = CropTop || CropBottom || CropLeft || CropRight;
        Ost.Crop[0] = Ost.CropActive[0] = CropTop;
        Ost.Crop[1] = Ost.CropActive[1] = CropBottom;
        Ost.Crop[2] = Ost.CropActive[2] = CropLeft;
        Ost.Crop[3] = Ost.CropActive[3] = CropRight;
        // Example: 720x576 with 8 rows cropped at the top and at the bottom gives 720x560. An
        // encoder at 720x560, in the source's pixel format, needs no resampling.
        Ost.VideoResample = in->width - CropLeft - CropRight != enc->width ||
                            in->height - CropTop - CropBottom != enc->height || in->format != enc->pix_fmt;
        if (Ost.VideoResample && !FiltersInUse) {
            // The original size is recorded only when no filter graph is in use.
            Ost.OriginalWidth = in->width;
            Ost.OriginalHeight = in->height;
        }
        Ost.ResampleWidth = in->width - CropLeft - CropRight;
        Ost.ResampleHeight = in->height - CropTop - CropBottom;
        Ost.ResamplePixFmt = in->format;
        Ost.Pulldown = PulldownOf(Ost, Ist);
        // Telecined film at its own rate; at the rate it is shown at its fields stay as they are.
        Ost.Detelecine = Ist.Telecined && !AtShownRate(enc, Ist.ShownRate);
        if (Ost.Pulldown == TPulldown::Fields) {
            // Woven fields are coded as fields, the field order in each picture.
            enc->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        }
        // A filter graph is built when filters are in use or when telecined fields have to be
        // taken out.
        if (FiltersInUse || Ost.Detelecine) {
            ConfigureFilterGraph(Ost, Ist);
        }
        break;
    case AVMEDIA_TYPE_AUDIO:
        // The FIFO starts with room for 1024 samples. S16 and one channel stand in for unset
        // encoder fields.
        Ost.Fifo = ff::av_audio_fifo_alloc(enc->sample_fmt == AV_SAMPLE_FMT_NONE ? AV_SAMPLE_FMT_S16 : enc->sample_fmt,
                                           std::max(1, enc->ch_layout.nb_channels), 1024);
        if (!Ost.Fifo) {
            throw FFmpegException("av_fifo_alloc fail");
        }
        // Resampling is used when the rates differ, or when AudioSyncMethod is above 1.
        Ost.AudioResample = enc->sample_rate != in->sample_rate || AudioSyncMethod > 1;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        // The libraries refuse to open an encoder without a time base; subtitles are timed in
        // µs. Bitmap encoders place their pictures on the source's canvas.
        enc->time_base = AV_TIME_BASE_Q;
        if (enc->width == 0 && enc->height == 0) {
            enc->width = in->width;
            enc->height = in->height;
        }
        break;
    default:
        throw FFmpegException("invalid codec_type of output stream");
    }
    // Both flags mark the pair: the loop encodes this stream, and OpenDecoders opens the source's
    // decoder.
    Ost.EncodingNeeded = true;
    Ist.DecodingNeeded = true;

    if (enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) {
        // Example: with no PassLogFile and Position 2, the name is "ffmpeg2pass-2.log". Names are
        // cut to 1023 characters.
        std::string name = (PassLogFile.empty() ? std::string("ffmpeg2pass") : PassLogFile) + "-" +
                           std::to_string(Position) + ".log";
        name = name.substr(0, 1023);
        if (enc->flags & AV_CODEC_FLAG_PASS1) {
            // Pass 1 writes its statistics to this file. ReleaseTables closes the handle.
            Ost.LogFile = std::fopen(name.c_str(), "wb");
            if (!Ost.LogFile) {
                throw FFmpegException(FormatText("Cannot write log file %s for pass-1 encoding", name.c_str()));
            }
        } else {
            std::vector<char> contents;
            std::size_t size = 0;
            const int read = ReadWholeFile(name, contents, size);
            // The allocation failure is told apart from other read failures only by its message.
            if (read == -12) {
                throw FFmpegException(FormatText(
                    "Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
            }
            if (read < 0) {
                throw FFmpegException(
                    FormatText("Cannot read file: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
            }
            // The statistics go into av_malloc memory, because stats_in is released with av_freep,
            // both here and in CloseOpenedCodec.
            auto* stats = static_cast<char*>(ff::av_malloc(contents.size()));
            if (!stats) {
                throw FFmpegException(FormatText(
                    "Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
            }
            std::memcpy(stats, contents.data(), contents.size()); // zero-terminated already
            ff::av_freep(&enc->stats_in);
            enc->stats_in = stats;
        }
    }
}

void TCustomFFmpeg::TakeSubtitleHeader(TOutputStream& Ost, const TInputStream& Ist)
{
    AVCodecContext* enc = Ost.Enc;
    const AVCodecContext* dec = Ist.Decoder.get();
    // Nothing is done when the encoder already has a header or the decoder has none.
    if (enc->subtitle_header || !dec || !dec->subtitle_header || dec->subtitle_header_size <= 0) {
        return;
    }
    const auto size = static_cast<size_t>(dec->subtitle_header_size);
    // One extra zeroed byte keeps the copy terminated.
    enc->subtitle_header = static_cast<std::uint8_t*>(ff::av_mallocz(size + 1));
    if (!enc->subtitle_header) {
        throw FFmpegException("av_mallocz fail");
    }
    std::memcpy(enc->subtitle_header, dec->subtitle_header, size);
    enc->subtitle_header_size = dec->subtitle_header_size;
}

void TCustomFFmpeg::OpenEncoder(TOutputStream& Ost, int Position)
{
    AVCodecContext* enc = Ost.Enc;
    // The encoder named when the stream was created, looked up by the stream's position among all
    // output streams.
    const AVCodec* codec = Position < static_cast<int>(OutputEncoders.size()) ? OutputEncoders[static_cast<size_t>(Position)]
                                                                             : nullptr;
    if (!codec) {
        // The encoder the context was made for (a context closed for reopening has none).
        codec = enc->codec ? enc->codec : ff::avcodec_find_encoder(enc->codec_id);
    }
    const std::string typeName = MediaTypeName(enc->codec_type);
    if (!codec) {
        FailSetUp(FormatText("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                             static_cast<int>(enc->codec_id), Ost.FileIndex, Ost.Index, typeName.c_str()));
    }
    // The codec id is recorded before opening.
    Ost.SavedCodecId = enc->codec_id;
    // A shortest key-frame distance above the longest one crashes libx265's lookahead (the
    // other encoders clamp it themselves): it is lowered to the longest.
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO && enc->gop_size > 0 && enc->keyint_min > enc->gop_size) {
        FFLogger().LogFmt(this, llVerbose, "keyint_min %d is above the GOP size %d: lowered to it", enc->keyint_min,
                          enc->gop_size);
        // Example: a keyint_min of 30 with a GOP size of 12 becomes 12.
        enc->keyint_min = enc->gop_size;
    }
    if (codec->id == AV_CODEC_ID_H264 && enc->level > 0) {
        // A level the picture exceeds (a device preset's level on an HD frame) would make a
        // stream that decoders of that level may refuse: the lowest level that holds it.
        const AVRational rate = enc->framerate.num > 0 ? enc->framerate : av_inv_q(enc->time_base);
        // A rate with a zero term hands 0 fps to the level check.
        const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        const int level = FittingH264Level(enc->level, enc->width, enc->height, fps);
        if (level != enc->level) {
            FFLogger().LogFmt(this, llInfo, "H.264 level %d.%d does not hold %dx%d at %.3f fps: level %d.%d",
                              enc->level / 10, enc->level % 10, enc->width, enc->height, fps, level / 10, level % 10);
            enc->level = level;
        }
    }
    ApplyCodecThreads(enc, codec);
    TDictionary options;
    // The options saved for this stream go in as a dictionary. avcodec_open2 takes out the entries
    // it uses.
    OutputCodecOptions[static_cast<size_t>(Ost.FileIndex)][static_cast<size_t>(Ost.Index)].AddTo(&options.Items);
    int result;
    {
        std::lock_guard lock(CodecLock());
        result = ff::avcodec_open2(enc, codec, &options.Items);
    }
    if (result < 0) {
        FailSetUp(FormatText("Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect parameters "
                             "such as bit_rate, rate, width or height. Please check error log message to find out "
                             "more detail information.",
                             Ost.FileIndex, Ost.Index, typeName.c_str()));
    }
    // Recorded so that CloseOpenedCodecs closes the context once.
    Ost.EncoderOpened = true;
    OpenedEncoders.push_back(enc);
    ExtraSize += enc->extradata_size;
    // After opening, the stream's parameters, extradata included, come from the encoder. Its time
    // base is passed to the muxer as a hint.
    ff::avcodec_parameters_from_context(Ost.St->codecpar, enc);
    Ost.St->time_base = enc->time_base;
}

// Reports a failure through Failure rather than throwing, so subtitle burning can leave out a
// stream that will not open.
bool TCustomFFmpeg::OpenDecoder(TInputStream& Ist, size_t Index, std::string& Failure)
{
    const AVCodecParameters* par = Ist.St->codecpar;
    const AVCodec* codec = Index < InputDecoders.size() ? InputDecoders[Index] : nullptr;
    if (!codec) {
        codec = ff::avcodec_find_decoder(par->codec_id);
    }
    const std::string typeName = MediaTypeName(par->codec_type);
    if (!codec) {
        Failure = FormatText("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                             static_cast<int>(par->codec_id), Ist.FileIndex, Ist.StreamIndex, typeName.c_str());
        return false;
    }
    Ist.DecoderCodec = codec;
    Ist.Decoder.reset(ff::avcodec_alloc_context3(codec));
    // A failed allocation is carried as ENOMEM into the common failure text.
    int result = Ist.Decoder ? ff::avcodec_parameters_to_context(Ist.Decoder.get(), par) : AVERROR(ENOMEM);
    if (result >= 0) {
        // Tells the decoder the time base its packets are stamped in.
        Ist.Decoder->pkt_timebase = Ist.St->time_base;
        ApplyCodecThreads(Ist.Decoder.get(), codec);
        // Frame threads would hold pictures back and shift them against the packets'
        // clock that times them: decoders share a picture out in slices only.
        Ist.Decoder->thread_type = FF_THREAD_SLICE;
        ApplyGenericOptions(OptionContexts, Ist.Decoder.get(), OptionContexts.CodecContexts[par->codec_type],
                            AV_OPT_FLAG_DECODING_PARAM);
        // The lock lasts to the end of the block, so only the open runs under CodecLock.
        std::lock_guard lock(CodecLock());
        result = ff::avcodec_open2(Ist.Decoder.get(), codec, nullptr);
    }
    if (result < 0) {
        Failure = FormatText("Error while opening decoder for input stream #%d.%d (%s)", Ist.FileIndex,
                             Ist.StreamIndex, typeName.c_str());
        return false;
    }
    Ist.DecoderOpened = true;
    OpenedDecoders.push_back(Ist.Decoder.get());
    return true;
}

void TCustomFFmpeg::OpenDecoders()
{
    for (size_t k = 0; k < Tables.InputStreams.size(); ++k) {
        TInputStream& ist = Tables.InputStreams[k];
        std::string failure;
        // Only the streams SetupStreamEncoding marked are opened. Any failure ends the setup.
        if (ist.DecodingNeeded && !OpenDecoder(ist, k, failure)) {
            FailSetUp(failure);
        }
    }
}

void TCustomFFmpeg::SetupSubtitleBurning()
{
    // Reset on each call, so an earlier run's choice does not remain.
    Tables.BurnSourceIndex = -1;
    SubtitleBurner.Clear();
    if (!BurnSubtitles) {
        return;
    }
    // The first subtitle stream of the input the first encoded video comes from.
    const TOutputStream* video = nullptr;
    for (const TOutputStream& ost : Tables.OutputStreams) {
        // The first encoded video stream, in output order.
        if (!video && ost.EncodingNeeded && ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = &ost;
        }
    }
    if (!video) {
        return;
    }
    const int file = Tables.InputStreams[static_cast<size_t>(video->SourceIndex)].FileIndex;
    for (size_t k = 0; k < Tables.InputStreams.size(); ++k) {
        TInputStream& ist = Tables.InputStreams[k];
        if (ist.FileIndex != file || ist.St->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE ||
            ist.St->discard == AVDISCARD_ALL) {
            continue;
        }
        // A decoder already open for encoding is reused.
        if (ist.DecoderOpened) {
            Tables.BurnSourceIndex = static_cast<int>(k);
            return;
        }
        std::string failure;
        // A decoder that will not open only drops the burnt-in subtitle, with a warning.
        if (!OpenDecoder(ist, k, failure)) {
            FFLogger().LogFmt(this, llWarning, "%s; the subtitle is left out", failure.c_str());
            ist.Decoder.reset();
            return;
        }
        // The stream is then read and decoded, even though no output takes it.
        ist.Discard = false;
        ist.DecodingNeeded = true;
        Tables.BurnSourceIndex = static_cast<int>(k);
        return;
    }
    // Reached when the video's input has no subtitle stream left to use.
    FFLogger().Log(this, llWarning, "The input has no subtitle stream to draw into the picture");
}

void TCustomFFmpeg::CopyMetadataMaps()
{
    for (const TMetadataMap& map : MetadataMaps) {
        // Each map's indexes are checked. With AV_DICT_DONT_OVERWRITE, keys the output already
        // holds are kept.
        if (map.OutputFile < 0 || map.OutputFile >= OutputCount) {
            FailSetUp(FormatText("Invalid output file index %d map_meta_data(%d,%d)", map.OutputFile,
                                 map.OutputFile, map.InputFile));
        }
        if (map.InputFile < 0 || map.InputFile >= InputCount) {
            FailSetUp(FormatText("Invalid input file index %d map_meta_data(%d,%d)", map.InputFile,
                                 map.OutputFile, map.InputFile));
        }
        ff::av_dict_copy(&OutputFiles[static_cast<size_t>(map.OutputFile)]->metadata,
                         InputFiles[static_cast<size_t>(map.InputFile)]->metadata, AV_DICT_DONT_OVERWRITE);
    }
}

void TCustomFFmpeg::CopyChapters()
{
    // Joined inputs follow each other: each one's chapters start after the earlier inputs.
    std::int64_t joinShift = 0;
    for (int i = 0; i < InputCount; ++i) {
        const AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
        // shift is the total known duration of the earlier inputs; inputs of unknown duration add
        // nothing.
        const std::int64_t shift = joinShift;
        if (Join && ic->duration != AV_NOPTS_VALUE) {
            joinShift += ic->duration;
        }
        if (ic->nb_chapters == 0) {
            continue;
        }
        for (int j = 0; j < OutputCount; ++j) {
            AVFormatContext* oc = OutputFiles[static_cast<size_t>(j)];
            if (Join && j > 0) {
                continue; // one container, registered once per input
            }
            for (unsigned c = 0; c < ic->nb_chapters; ++c) {
                const AVChapter* in = ic->chapters[c];
                // offset is where output time zero falls in the chapter's time base. Example:
                // StartTime 10 s, with no input offset or shift, in a 1/1000 base gives 10000. A
                // chapter from 5000 to 30000 then becomes 0 to 20000.
                const std::int64_t offset = ff::av_rescale_q(
                    StartTime - InputTsOffset[static_cast<size_t>(i)] - shift, AV_TIME_BASE_Q, in->time_base);
                // limit is the recording length in the same time base. INT64_MAX means unlimited.
                const std::int64_t limit = RecordingTime == INT64_MAX
                                               ? INT64_MAX
                                               : ff::av_rescale_q(RecordingTime, AV_TIME_BASE_Q, in->time_base);
                // Chapters that end before the start are dropped. The first chapter that starts
                // after the end stops the rest of this input's chapters.
                if (in->end < offset) {
                    continue;
                }
                if (limit != INT64_MAX && in->start > limit + offset) {
                    break;
                }
                auto* out = static_cast<AVChapter*>(ff::av_mallocz(sizeof(AVChapter)));
                if (!out) {
                    throw FFmpegException("av_mallocz fail");
                }
                out->id = in->id;
                out->time_base = in->time_base;
                out->start = std::max<std::int64_t>(0, in->start - offset);
                out->end = std::min(in->end - offset, limit);
                ff::av_dict_copy(&out->metadata, in->metadata, 0);
                // The array grows by one entry per chapter. On failure the new chapter is freed
                // before throwing, and the old array stays with the container.
                void* grown = ff::av_realloc_array(oc->chapters, oc->nb_chapters + 1, sizeof(AVChapter*));
                if (!grown) {
                    ff::av_dict_free(&out->metadata);
                    ff::av_free(out);
                    throw FFmpegException("av_realloc fail");
                }
                oc->chapters = static_cast<AVChapter**>(grown);
                oc->chapters[oc->nb_chapters++] = out;
            }
        }
    }
}

void TCustomFFmpeg::WriteHeaders()
{
    // Bitstream filters first: they may change the parameters the header describes.
    for (TOutputStream& ost : Tables.OutputStreams) {
        // Filter chains are stored under the container's first slot, as in BuildOutputTables.
        int owner = ost.FileIndex;
        while (owner > 0 && OutputFiles[static_cast<size_t>(owner - 1)] == OutputFiles[static_cast<size_t>(ost.FileIndex)]) {
            --owner;
        }
        for (const TBitstreamFilterEntry& entry :
             BitstreamFilters[static_cast<size_t>(owner)][static_cast<size_t>(ost.Index)]) {
            AVBSFContext* raw = nullptr;
            // Each filter starts from the stream's current parameters and writes its output back,
            // so each filter in a chain feeds the next one.
            int result = ff::av_bsf_alloc(entry.Filter, &raw);
            TBsfPtr context(raw);
            if (result >= 0) {
                result = ff::avcodec_parameters_copy(context->par_in, ost.St->codecpar);
            }
            if (result >= 0) {
                context->time_base_in = ost.St->time_base;
                if (!entry.Args.empty() && context->priv_data) {
                    // Args are key=value pairs separated by ':'.
                    ff::av_opt_set_from_string(context->priv_data, entry.Args.c_str(), nullptr, "=", ":");
                }
                result = ff::av_bsf_init(context.get());
            }
            if (result < 0) {
                throw FFmpegException(ErrorText(entry.Filter->name, result));
            }
            ff::avcodec_parameters_copy(ost.St->codecpar, context->par_out);
            ost.BitstreamFilters.push_back({entry.Filter->name, std::move(context)});
        }
    }
    for (int j = 0; j < OutputCount; ++j) {
        // In Join mode, the one container gets one header.
        if (Join && j > 0) {
            break;
        }
        AVFormatContext* oc = OutputFiles[static_cast<size_t>(j)];
        TDictionary options;
        OutputFormatOptions[static_cast<size_t>(j)].AddTo(&options.Items);
        HoldChaptersForTrailer(j, options.Items);
        if (ff::avformat_write_header(oc, &options.Items) < 0) {
            FailSetUp(FormatText("Could not write header for output file #%d (incorrect codec parameters ?)", j));
        }
    }
    // The SDP is printed only when every output is RTP, into a fixed 2048-byte buffer.
    bool allRtp = OutputCount > 0;
    for (int j = 0; j < OutputCount; ++j) {
        allRtp = allRtp && std::strcmp(OutputFiles[static_cast<size_t>(j)]->oformat->name, "rtp") == 0;
    }
    if (allRtp) {
        char sdp[2048];
        ff::av_sdp_create(OutputFiles.data(), OutputCount, sdp, sizeof sdp);
        FFLogger().Log(this, llInfo, "SDP:\r\n" + TrimControls(sdp));
    }
}

void TCustomFFmpeg::ReportStreamMapping()
{
    DumpOutputs();
    // The outputs are always shown. The mapping is listed only at a verbosity of 0 or above.
    if (Verbose < 0) {
        return;
    }
    FFLogger().Log(this, llVerbose, "Stream mapping:");
    for (const TOutputStream& ost : Tables.OutputStreams) {
        const TInputStream& ist = Tables.InputStreams[static_cast<size_t>(ost.SourceIndex)];
        // In Join mode, every stream is reported as going to output file 0.
        FFLogger().LogFmt(this, llVerbose, "  Stream #%d.%d -> #%d.%d (%s)", ist.FileIndex, ist.StreamIndex,
                          Join ? 0 : ost.FileIndex, ost.Index, MediaTypeName(ost.Enc->codec_type).c_str());
        if (ost.SyncIndex != ost.SourceIndex) {
            const TInputStream& sync = Tables.InputStreams[static_cast<size_t>(ost.SyncIndex)];
            FFLogger().LogFmt(this, llVerbose, " [sync #%d.%d (%s)]", sync.FileIndex, sync.StreamIndex,
                              MediaTypeName(sync.St->codecpar->codec_type).c_str());
        }
    }
}

const AVProgram* TCustomFFmpeg::MappedProgram(int InputIndex) const
{
    // Returns the first program of the input that holds every stream in use. Returns null when no
    // stream is used or no program holds them all.
    const AVFormatContext* ic = InputFiles[static_cast<size_t>(InputIndex)];
    std::vector<int> used;
    for (const TInputStream& ist : Tables.InputStreams) {
        if (ist.FileIndex == InputIndex && !ist.Discard) {
            used.push_back(ist.StreamIndex);
        }
    }
    if (used.empty()) {
        return nullptr;
    }
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        const AVProgram* program = ic->programs[p];
        auto holds = [program](int stream) {
            for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
                if (static_cast<int>(program->stream_index[k]) == stream) {
                    return true;
                }
            }
            return false;
        };
        if (std::all_of(used.begin(), used.end(), holds)) {
            return program;
        }
    }
    return nullptr;
}

void TCustomFFmpeg::AlignInputsToMappedPrograms()
{
    // Skipped when input timestamps are kept as they are, and in Join mode.
    if (CopyTs || Join) {
        return;
    }
    for (int i = 0; i < InputCount; ++i) {
        const AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
        if (ic->nb_programs < 2 || ic->start_time == AV_NOPTS_VALUE) {
            continue;
        }
        // The programs hold their own clocks: the file's start is that of its earliest one.
        const AVProgram* program = MappedProgram(i);
        // Example: a file starting at 10 s whose mapped program starts at 12 s has its offset
        // lowered by 2 s.
        if (program && program->start_time != AV_NOPTS_VALUE && program->start_time > ic->start_time) {
            InputTsOffset[static_cast<size_t>(i)] -= program->start_time - ic->start_time;
        }
    }
}

void TCustomFFmpeg::SeekInputsByMappedClock()
{
    for (int i = 0; i < InputCount; ++i) {
        const std::int64_t start = InputSeekPending[static_cast<size_t>(i)];
        // Each pending seek is cleared, so it runs only once.
        InputSeekPending[static_cast<size_t>(i)] = 0;
        if (start == 0) {
            continue;
        }
        AVFormatContext* ic = InputFiles[static_cast<size_t>(i)];
        const AVProgram* program = MappedProgram(i);
        // The mapped program's start is preferred, then the file's start, then 0.
        std::int64_t clock = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
        if (program && program->start_time != AV_NOPTS_VALUE) {
            clock = program->start_time;
        }
        // Sought on a mapped stream (a picture stream when there is one): the file's default
        // stream may belong to another program, or be left out.
        int stream = -1;
        for (const TInputStream& ist : Tables.InputStreams) {
            if (ist.FileIndex != i || ist.Discard) {
                continue;
            }
            const bool video = ist.St->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
            // The first mapped stream is kept unless a mapped video stream follows it. The first
            // video stream found then replaces it.
            if (stream < 0 || (video && ic->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)) {
                stream = ist.StreamIndex;
            }
        }
        // start counts from the clock's origin, so the target lies on the same clock.
        const std::int64_t target = start + clock;
        // What was read ahead at the opening lies before the seek.
        InputReadAhead[static_cast<size_t>(i)].clear();
        // A failed seek is logged only at positive verbosity.
        if (!SeekToKeyframeBefore(ic, stream, target) && Verbose > 0) {
            FFLogger().LogFmt(this, llVerbose, "%s: could not seek to position %0.3f", ic->url ? ic->url : "",
                              static_cast<double>(target) / AV_TIME_BASE);
        }
    }
}

void TCustomFFmpeg::SetupTranscode()
{
    // Every call starts from empty tables.
    Tables = TTranscodeTables{};
    // Filters and deinterlacing run in a filter graph per encoded video stream.
    FiltersInUse = !VideoFilters.empty() || Deinterlace;
    BuildInputTables();
    BuildOutputTables();
    MapStreams();
    SeekInputsByMappedClock();
    AlignInputsToMappedPrograms();

    for (size_t i = 0; i < Tables.OutputStreams.size(); ++i) {
        TOutputStream& ost = Tables.OutputStreams[i];
        TInputStream& ist = Tables.InputStreams[static_cast<size_t>(ost.SourceIndex)];
        // Stream metadata and disposition follow the source. Keys already set on the output are
        // kept.
        ff::av_dict_copy(&ost.St->metadata, ist.St->metadata, AV_DICT_DONT_OVERWRITE);
        ost.St->disposition = ist.St->disposition;
        // In Join mode, only the first segment's copied streams are set up, because later segments
        // share its container.
        const bool firstSegment = !Join || static_cast<int>(i) < Tables.SegmentSize;
        if (ost.StreamCopy) {
            if (firstSegment) {
                SetupStreamCopy(ost, ist);
            }
        } else {
            ost.Enc->bits_per_raw_sample = ist.St->codecpar->bits_per_raw_sample;
            ost.Enc->chroma_sample_location = ist.St->codecpar->chroma_location;
            SetupStreamEncoding(ost, ist, static_cast<int>(i));
        }
        if (ost.Enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            const AVCodecParameters* par = ost.St->codecpar;
            const int width = ost.StreamCopy ? par->width : ost.Enc->width;
            const int height = ost.StreamCopy ? par->height : ost.Enc->height;
            // The buffer has room for six bytes per pixel plus 200. Example: 1920x1080 gives
            // 12441800 bytes.
            VideoEncodeBufferSize = std::max(VideoEncodeBufferSize, width * height * 6 + 200);
        }
    }
    try {
        // A bad_alloc here becomes the setup's own exception.
        VideoEncodeBuffer.assign(static_cast<size_t>(VideoEncodeBufferSize), 0);
    } catch (const std::bad_alloc&) {
        throw FFmpegException(FormatText("Cannot allocate %d bytes output buffer", VideoEncodeBufferSize));
    }

    // Known before the codecs open: their automatic threads share the cores with the stages.
    LoopStagesUsed = TwoStagesAllowed() ? 2 : 1;
    // Subtitle encoders open after the decoders: text encoders take their styles from the
    // decoder's ASS header.
    auto openEncoders = [this](bool subtitles) {
        for (size_t i = 0; i < Tables.OutputStreams.size(); ++i) {
            // In Join mode, later segments share the first segment's encoders.
            if (Join && static_cast<int>(i) >= Tables.SegmentSize) {
                break;
            }
            TOutputStream& ost = Tables.OutputStreams[i];
            if (ost.EncodingNeeded && (ost.Enc->codec_type == AVMEDIA_TYPE_SUBTITLE) == subtitles) {
                if (subtitles) {
                    TakeSubtitleHeader(ost, Tables.InputStreams[static_cast<size_t>(ost.SourceIndex)]);
                }
                OpenEncoder(ost, static_cast<int>(i));
            }
        }
    };
    openEncoders(false);
    OpenDecoders();
    openEncoders(true);
    SetupSubtitleBurning();

    for (TInputStream& ist : Tables.InputStreams) {
        const AVRational rate = ist.St->avg_frame_rate;
        // Each input's clock starts before zero by its decoder delay. Example: a video_delay of 2
        // at 25 fps gives -80000 µs.
        ist.Pts = rate.num ? -std::llround(ist.St->codecpar->video_delay * 1000000.0 / av_q2d(rate)) : 0;
        ist.NextPts = AV_NOPTS_VALUE;
        ist.IsStart = true;
    }
    CopyMetadataMaps();
    CopyChapters();
    WriteHeaders();
    ReportStreamMapping();
    // The loop's start clock and report clock are set together.
    Tables.StartClock = Tables.LastReportClock = ClockMicros();
}

void TCustomFFmpeg::CloseOpenedCodec(AVCodecContext* Context, bool Encoder)
{
    std::vector<AVCodecContext*>& list = Encoder ? OpenedEncoders : OpenedDecoders;
    {
        std::lock_guard lock(CodecLock());
        if (Encoder) {
            // stats_in from pass 2 was allocated with av_malloc and is freed before closing.
            ff::av_freep(&Context->stats_in);
        }
        ff::avcodec_close(Context);
    }
    // Removed from its list, so it is not closed a second time.
    std::erase(list, Context);
}

void TCustomFFmpeg::CloseOpenedCodecs()
{
    // Each call removes the last entry, so both loops end.
    while (!OpenedEncoders.empty()) {
        CloseOpenedCodec(OpenedEncoders.back(), true);
    }
    while (!OpenedDecoders.empty()) {
        CloseOpenedCodec(OpenedDecoders.back(), false);
    }
}

void TCustomFFmpeg::ReleaseTables()
{
    // Decoder contexts belong to the tables: they must not stay in the list of opened codecs.
    while (!OpenedDecoders.empty()) {
        CloseOpenedCodec(OpenedDecoders.back(), false);
    }
    // Frees the audio FIFOs and closes the pass-1 logs. Resetting the tables afterwards clears
    // everything else.
    for (TOutputStream& ost : Tables.OutputStreams) {
        if (ost.Fifo) {
            ff::av_audio_fifo_free(ost.Fifo);
            ost.Fifo = nullptr;
        }
        if (ost.LogFile) {
            std::fclose(ost.LogFile);
            ost.LogFile = nullptr;
        }
    }
    Tables = TTranscodeTables{};
    SubtitleBurner.Clear();
}

} // namespace vek
