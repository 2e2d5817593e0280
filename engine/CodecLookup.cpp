/*
 * Turns a user's codec name into a library codec of the wanted type and direction, translating old
 * names first. Failures go to LastError and a false return instead of an exception.
 */
#include "engine/CodecAliases.h"
#include "engine/CustomFFmpeg.h"

namespace vek {

bool TCustomFFmpeg::FindCodec(const std::string& Name, AVMediaType Type, bool Encoder, int Strictness,
                              const AVCodec** Codec)
{
    *Codec = nullptr;
    // An empty name succeeds with *Codec left null, meaning no codec was asked for.
    if (Name.empty()) {
        return true;
    }
    const char* kind = Encoder ? "encoder" : "decoder";
    // Lookup uses the translated name, while the messages quote the name as given.
    const std::string libraryName = Encoder ? EncoderNameAlias(Name) : DecoderNameAlias(Name);
    const AVCodec* codec = Encoder ? ff::avcodec_find_encoder_by_name(libraryName.c_str())
                                   : ff::avcodec_find_decoder_by_name(libraryName.c_str());
    if (!codec) {
        LastError = FormatText("Unknown %s '%s'", kind, Name.c_str());
        return false;
    }
    if (codec->type != Type) {
        LastError = FormatText("Invalid %s type '%s'", kind, Name.c_str());
        return false;
    }
    // Experimental codecs are refused unless Strictness is at the experimental level or below. The
    // message points to the id's default codec when that codec is not experimental.
    if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && Strictness > FF_COMPLIANCE_EXPERIMENTAL) {
        LastError = FormatText("%s '%s' is experimental and might produce bad results.\r\n"
                               "Add '-strict experimental' if you want to use it.",
                               kind, codec->name);
        const AVCodec* standard = Encoder ? ff::avcodec_find_encoder(codec->id) : ff::avcodec_find_decoder(codec->id);
        if (standard && !(standard->capabilities & AV_CODEC_CAP_EXPERIMENTAL)) {
            LastError += "\r\n" + FormatText("Or use the non experimental %s '%s'.", kind, standard->name);
        }
        return false;
    }
    *Codec = codec;
    return true;
}

} // namespace vek
