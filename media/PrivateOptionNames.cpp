/*
 * Answers whether encoders or muxers have a private option of a name by searching their priv_class
 * through a fake object, and whether the generic codec class has an encoding option for a media
 * type. IsEncoderOrMuxerPrivateOption walks every encoder, then every muxer, and stops at the
 * first hit.
 */
#include "media/PrivateOptionNames.h"

namespace vek {

namespace {

// An option (not a named constant) of the class, set when encoding.
bool ClassHas(const AVClass* const* cls, const std::string& name)
{
    if (!cls || !*cls || name.empty()) {
        return false;
    }
    // The address of priv_class stands in for an object of that class, and only options carrying
    // AV_OPT_FLAG_ENCODING_PARAM match.
    const AVOption* option = ff::av_opt_find(const_cast<AVClass**>(cls), name.c_str(), nullptr,
                                             AV_OPT_FLAG_ENCODING_PARAM, AV_OPT_SEARCH_FAKE_OBJ);
    return option != nullptr;
}

int TypeFlag(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return AV_OPT_FLAG_VIDEO_PARAM;
    case AVMEDIA_TYPE_AUDIO: return AV_OPT_FLAG_AUDIO_PARAM;
    case AVMEDIA_TYPE_SUBTITLE: return AV_OPT_FLAG_SUBTITLE_PARAM;
    default: return 0;
    }
}

} // namespace

bool EncoderHasPrivateOption(const AVCodec* codec, const std::string& name)
{
    return codec && ClassHas(&codec->priv_class, name);
}

bool MuxerHasPrivateOption(const AVOutputFormat* format, const std::string& name)
{
    return format && ClassHas(&format->priv_class, name);
}

bool IsEncoderOrMuxerPrivateOption(const std::string& name)
{
    void* codecs = nullptr;
    while (const AVCodec* codec = ff::av_codec_iterate(&codecs)) {
        if (ff::av_codec_is_encoder(codec) && EncoderHasPrivateOption(codec, name)) {
            return true;
        }
    }
    void* muxers = nullptr;
    while (const AVOutputFormat* format = ff::av_muxer_iterate(&muxers)) {
        if (MuxerHasPrivateOption(format, name)) {
            return true;
        }
    }
    return false;
}

bool IsGenericCodecOptionFor(AVMediaType type, const std::string& name)
{
    // Data, attachment and other types give flag 0 and so false; a match needs both the type's
    // flag and the encoding flag.
    const int flag = TypeFlag(type);
    const AVClass* cls = ff::avcodec_get_class();
    return flag != 0 && cls && !name.empty() &&
           ff::av_opt_find(&cls, name.c_str(), nullptr, flag | AV_OPT_FLAG_ENCODING_PARAM, AV_OPT_SEARCH_FAKE_OBJ);
}

} // namespace vek
