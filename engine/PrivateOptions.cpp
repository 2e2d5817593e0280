// Options of the chosen encoders and muxers themselves: kept until an output's streams exist,
// then handed to those that know them.
#include <string>

#include "engine/CodecAliases.h"
#include "engine/CustomFFmpeg.h"
#include "media/PrivateOptionNames.h"

namespace vek {

namespace {

// A private option name without its stream suffix, plus the media type that suffix names; UNKNOWN
// means there is no usable suffix.
struct TOptionName {
    std::string Base;
    AVMediaType Type = AVMEDIA_TYPE_UNKNOWN;
};

// "name:v", "name:a", "name:s": the name and the media type; any other name stands whole.
TOptionName SplitStreamSpecifier(const std::string& name)
{
    const size_t colon = name.rfind(':');
    // Only a one-letter suffix after a colon that is not the first character splits the name. For
    // example "crf:v" gives "crf" and video, while ":v", "a:bc" and "x:y" stay whole.
    if (colon == std::string::npos || colon == 0 || colon + 2 != name.size()) {
        return {name, AVMEDIA_TYPE_UNKNOWN};
    }
    const char kind = name[colon + 1];
    const AVMediaType type = kind == 'v'   ? AVMEDIA_TYPE_VIDEO
                             : kind == 'a' ? AVMEDIA_TYPE_AUDIO
                             : kind == 's' ? AVMEDIA_TYPE_SUBTITLE
                                           : AVMEDIA_TYPE_UNKNOWN;
    if (type == AVMEDIA_TYPE_UNKNOWN) {
        return {name, AVMEDIA_TYPE_UNKNOWN};
    }
    return {name.substr(0, colon), type};
}

std::string Shown(const TCustomFFmpeg::TPendingPrivateOption& option)
{
    // For example '-crf:v' of the preset 'fast'; the suffix is rebuilt from Type because Name
    // holds only the base.
    std::string text = "'-" + option.Name;
    if (option.Type != AVMEDIA_TYPE_UNKNOWN) {
        text += option.Type == AVMEDIA_TYPE_VIDEO ? ":v" : option.Type == AVMEDIA_TYPE_AUDIO ? ":a" : ":s";
    }
    text += "'";
    if (!option.Origin.empty()) {
        text += " of the preset '" + option.Origin + "'";
    }
    return text;
}

// The value set on a muxer of the format made for the check only: a refused value fails now,
// not when the header is written.
bool MuxerTakesValue(const AVOutputFormat* format, const std::string& name, const std::string& value)
{
    AVFormatContext* scratch = nullptr;
    if (ff::avformat_alloc_output_context2(&scratch, format, nullptr, nullptr) < 0 || !scratch) {
        return false;
    }
    // A scratch muxer without private data counts as refusing the value; the scratch context is
    // freed in both cases.
    const bool taken = scratch->priv_data && ff::av_opt_set(scratch->priv_data, name.c_str(), value.c_str(), 0) >= 0;
    ff::avformat_free_context(scratch);
    return taken;
}

} // namespace

bool TCustomFFmpeg::IsPrivateOptionName(const std::string& Name)
{
    const TOptionName parsed = SplitStreamSpecifier(Name);
    // Encoder and muxer options count with or without a suffix.
    if (IsEncoderOrMuxerPrivateOption(parsed.Base)) {
        return true;
    }
    // A generic codec option counts only with a stream suffix, so a bare generic name is not
    // private.
    return parsed.Type != AVMEDIA_TYPE_UNKNOWN && IsGenericCodecOptionFor(parsed.Type, parsed.Base);
}

bool TCustomFFmpeg::PendPrivateOption(const std::string& Name, const std::string& Value, const std::string& Origin)
{
    if (!IsPrivateOptionName(Name)) {
        return false;
    }
    const TOptionName parsed = SplitStreamSpecifier(Name);
    // The option is stored split into base and type, so the suffix is checked again only by Type
    // when it is handed out.
    PendingPrivateOptions.push_back({parsed.Base, parsed.Type, Value, Origin});
    return true;
}

bool TCustomFFmpeg::PendPresetOption(char Kind, const std::string& Name, const std::string& Value,
                                     const std::string& Origin)
{
    const std::string& codec = Kind == 'v'   ? VideoCodecName
                               : Kind == 'a' ? AudioCodecName
                               : Kind == 's' ? SubtitleCodecName
                                             : std::string();
    // With no codec chosen for that kind, or a kind other than v, a or s, only the general name
    // check of PendPrivateOption applies.
    if (!codec.empty()) {
        const TOptionName parsed = SplitStreamSpecifier(Name);
        const AVCodec* encoder = ff::avcodec_find_encoder_by_name(EncoderNameAlias(codec).c_str());
        // With a codec chosen, the preset line must name an option of that very encoder, or a
        // suffixed generic option. Otherwise it is refused here rather than pended.
        const bool known = EncoderHasPrivateOption(encoder, parsed.Base) ||
                           (parsed.Type != AVMEDIA_TYPE_UNKNOWN && IsGenericCodecOptionFor(parsed.Type, parsed.Base));
        if (!known) {
            return false;
        }
    }
    return PendPrivateOption(Name, Value, Origin);
}

void TCustomFFmpeg::TakePrivateOptions(AVFormatContext* Container, int FileIndex, unsigned FirstStream)
{
    const auto slot = static_cast<size_t>(FileIndex);
    std::vector<TPendingPrivateOption> pending;
    // The pending list is emptied before any option is applied, so each option is handed to one
    // output only, and a thrown error drops the rest.
    pending.swap(PendingPrivateOptions);
    for (const TPendingPrivateOption& option : pending) {
        const char* name = option.Name.c_str();
        const char* value = option.Value.c_str();
        bool taken = false;
        std::string encoders;
        // Only this output's streams from FirstStream are visited, bounded by both the container
        // and the context table.
        for (unsigned n = FirstStream; n < Container->nb_streams && n < OutputCodecContexts[slot].size(); ++n) {
            AVCodecContext* context = OutputCodecContexts[slot][n].get();
            // Copied streams, streams without a context and streams of a type other than the
            // suffix names are skipped.
            if (OutputStreamCopy[slot][n] || !context ||
                (option.Type != AVMEDIA_TYPE_UNKNOWN && context->codec_type != option.Type)) {
                continue;
            }
            const AVCodec* encoder = context->codec;
            if (encoder) {
                // The names of the encoders visited are collected only for the error messages
                // below.
                encoders += std::string(encoders.empty() ? "" : ", ") + encoder->name;
            }
            if (EncoderHasPrivateOption(encoder, option.Name) && context->priv_data) {
                if (ff::av_opt_set(context->priv_data, name, value, 0) < 0) {
                    throw FFmpegException(FormatText("Invalid value \"%s\" for option %s of the encoder %s", value,
                                                     Shown(option).c_str(), encoder->name));
                }
                // Also at the opening: a context closed for reopening has lost its own settings.
                OutputCodecOptions[slot][n].Set(option.Name, option.Value);
                taken = true;
            } else if (option.Type != AVMEDIA_TYPE_UNKNOWN && IsGenericCodecOptionFor(option.Type, option.Name)) {
                if (ff::av_opt_set(context, name, value, 0) < 0) {
                    throw FFmpegException(FormatText("Invalid value \"%s\" for option %s", value, Shown(option).c_str()));
                }
                taken = true;
            }
        }
        const AVOutputFormat* format = Container->oformat;
        // One option may be taken by several encoders and by the muxer at the same time; the muxer
        // is only tried for names without a suffix.
        if (option.Type == AVMEDIA_TYPE_UNKNOWN && MuxerHasPrivateOption(format, option.Name)) {
            if (!MuxerTakesValue(format, option.Name, option.Value)) {
                throw FFmpegException(FormatText("Invalid value \"%s\" for option %s of the muxer %s", value,
                                                 Shown(option).c_str(), format->name));
            }
            // The value is stored for later, as the real muxer context is not touched here.
            OutputFormatOptions[slot].Set(option.Name, option.Value);
            taken = true;
        }
        // A name without a suffix that nothing took throws, naming both the muxer and the
        // encoders.
        if (!taken && option.Type == AVMEDIA_TYPE_UNKNOWN) {
            throw FFmpegException(FormatText("Unrecognized option %s: neither the output's muxer (%s) nor its encoders "
                                             "(%s) have it",
                                             Shown(option).c_str(), format ? format->name : "none",
                                             encoders.empty() ? "none" : encoders.c_str()));
        }
        // A suffixed name that no stream of its type took throws, naming only that type's
        // encoders.
        if (!taken) {
            throw FFmpegException(FormatText("Unrecognized option %s: none of the output's %s encoders (%s) has it",
                                             Shown(option).c_str(),
                                             option.Type == AVMEDIA_TYPE_VIDEO   ? "video"
                                             : option.Type == AVMEDIA_TYPE_AUDIO ? "audio"
                                                                                 : "subtitle",
                                             encoders.empty() ? "none" : encoders.c_str()));
        }
    }
}

} // namespace vek
