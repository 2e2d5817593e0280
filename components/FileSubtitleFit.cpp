/*
 * Picks what a probed file's first subtitle stream becomes in an output. The output's muxer is
 * found from its format name, its disc target or its file name. If that muxer stores the source
 * codec, the stream is copied. Otherwise the first encodable codec of the same kind (text or
 * bitmap) that the muxer stores is chosen, starting with the muxer's default. ApplyFileSubtitleFit
 * writes the choice into the output options, or disables the subtitle with a warning.
 */
#include "components/FileSubtitleFit.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

#include "components/AVProbe.h"
#include "media/FFLogger.h"
#include "media/FFmpegApi.h"
#include "media/LibraryFileName.h"

namespace vek {

namespace {

const AVOutputFormat* OutputFormatOf(const TOutputOptions& output)
{
    if (!output.FileFormat.empty()) {
        return ff::av_guess_format(output.FileFormat.c_str(), nullptr, nullptr);
    }
    // The disc targets choose their muxers themselves.
    static const char* const targets[] = {"vcd", "svcd", "dvd"};
    // Target 1, 2 and 3 pick vcd, svcd and dvd in that order; any other value falls through to a
    // guess from the file name.
    if (output.Target >= 1 && output.Target <= 3) {
        return ff::av_guess_format(targets[output.Target - 1], nullptr, nullptr);
    }
    return ff::av_guess_format(nullptr, ToLibraryFileName(output.FileName).c_str(), nullptr);
}

bool Named(const AVOutputFormat* format, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        if (name == format->name) {
            return true;
        }
    }
    return false;
}

// Whether the container stores the codec as it is. Pictures go where DVD titles put them:
// Matroska and the MPEG program streams keep DVD subpictures, transport streams DVB
// subtitles (MP4 would take DVD subpictures too, but its players show none, and a last
// subpicture without a duration is lost there). Text goes where the libraries say.
bool Takes(const AVOutputFormat* format, AVCodecID codec)
{
    if (codec == AV_CODEC_ID_DVD_SUBTITLE) {
        return Named(format, {"matroska", "mpeg", "vob", "dvd"});
    }
    if (codec == AV_CODEC_ID_DVB_SUBTITLE) {
        return Named(format, {"matroska", "mpegts"});
    }
    return ff::avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

int KindOf(AVCodecID codec)
{
    const AVCodecDescriptor* descriptor = ff::avcodec_descriptor_get(codec);
    // Keeps only the two kind flags, so an unknown codec gives 0 and a codec with both flags set
    // matches neither kind below.
    return descriptor ? descriptor->props & (AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB) : 0;
}

} // namespace

TSubtitleFit FitFileSubtitle(TCustomAVProbe& probe, const TOutputOptions& output)
{
    TSubtitleFit fit;
    const AVFormatContext* ic = probe.FormatContext();
    const int index = probe.FirstSubtitleStream();
    // With no context or no subtitle stream, the fit is returned empty, and ApplyFileSubtitleFit
    // then turns the subtitle off without a log line.
    if (!ic || index < 0 || index >= static_cast<int>(ic->nb_streams)) {
        return fit;
    }
    const AVCodecID source = ic->streams[index]->codecpar->codec_id;
    const std::string sourceName = ff::avcodec_get_name(source);
    const AVOutputFormat* format = OutputFormatOf(output);
    if (!format) {
        fit.Reason = "the output's format is unknown";
        return fit;
    }
    if (Takes(format, source)) {
        fit.Codec = "copy";
        return fit;
    }
    const int kind = KindOf(source);
    // The container's own format of the same kind, its default first.
    const AVCodecID text[] = {format->subtitle_codec, AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_ASS, AV_CODEC_ID_SUBRIP,
                              AV_CODEC_ID_WEBVTT};
    // In both lists the muxer's default comes first; it is skipped below when it is
    // AV_CODEC_ID_NONE or of the other kind.
    const AVCodecID bitmap[] = {format->subtitle_codec, AV_CODEC_ID_DVB_SUBTITLE, AV_CODEC_ID_DVD_SUBTITLE};
    if (kind == AV_CODEC_PROP_TEXT_SUB || kind == AV_CODEC_PROP_BITMAP_SUB) {
        const bool isText = kind == AV_CODEC_PROP_TEXT_SUB;
        const AVCodecID* begin = isText ? std::begin(text) : std::begin(bitmap);
        const AVCodecID* end = isText ? std::end(text) : std::end(bitmap);
        for (const AVCodecID* c = begin; c != end; ++c) {
            // A candidate the container would not store is passed over, and so is one with no
            // encoder, so the next in the list is tried.
            if (*c == AV_CODEC_ID_NONE || KindOf(*c) != kind || !Takes(format, *c)) {
                continue;
            }
            if (const AVCodec* encoder = ff::avcodec_find_encoder(*c)) {
                fit.Codec = encoder->name;
                return fit;
            }
        }
    }
    // Reached when no candidate fits or the source is of neither kind; only a bitmap source is
    // called a picture, so any other source is named as text.
    fit.Reason = std::string("the ") + format->name + " container holds no " +
                 (kind == AV_CODEC_PROP_BITMAP_SUB ? "picture" : "text") + " subtitle like the source's " + sourceName;
    return fit;
}

void ApplyFileSubtitleFit(TCustomAVProbe& probe, TOutputOptions& output)
{
    if (output.DisableSubtitle) {
        return;
    }
    const TSubtitleFit fit = FitFileSubtitle(probe, output);
    if (!fit.Codec.empty()) {
        output.SubtitleCodec = fit.Codec;
        return;
    }
    // A fit without a codec always turns the subtitle off; the warning appears only when there is
    // a reason.
    output.DisableSubtitle = true;
    if (!fit.Reason.empty()) {
        FFLogger().LogFmt(&probe, llWarning, "%s: %s; the subtitle is left out", probe.GetFileName().c_str(),
                          fit.Reason.c_str());
    }
}

} // namespace vek
