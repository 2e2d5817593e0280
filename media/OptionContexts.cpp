/*
 * Holds throwaway default contexts, one codec context per media type plus a format context and a
 * scaler, on which library options are set by name before any real context exists.
 * SetGenericOption tries the codec contexts by type flag, then the format context, then the
 * scaler, then an "a"/"v"/"s" prefix on one type's codec context. It records in Taken each context
 * that accepted the value. ApplyGenericOptions later copies onto a real context only the names
 * recorded against the default context it is given. Without Create every context is null, so no
 * option is found.
 */
#include "media/OptionContexts.h"

#include "media/FFLogger.h"
#include "platform/Text.h"

namespace vek {

namespace {

// The option flag a media type's context takes. Data and attachment have none: they take
// no options (a zero mask would match every option and copy them onto contexts nobody reads).
constexpr int kTypeFlags[TOptionContexts::MediaTypeCount] = {
    AV_OPT_FLAG_VIDEO_PARAM, AV_OPT_FLAG_AUDIO_PARAM, 0, AV_OPT_FLAG_SUBTITLE_PARAM, 0};

constexpr AVMediaType kTypes[TOptionContexts::MediaTypeCount] = {
    AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_DATA, AVMEDIA_TYPE_SUBTITLE, AVMEDIA_TYPE_ATTACHMENT};

// Sets name on obj when obj knows it; *found tells whether it did, and taken collects obj when
// the value was accepted.
int SetIfKnown(void* obj, const char* name, const char* value, const AVOption** found,
               std::vector<const void*>& taken)
{
    if (!obj) {
        return 0;
    }
    // Option flags 0 and search flags 0 look at obj itself for an option of any type; when the
    // name is missing, *found is left alone so the caller tries the next context.
    const AVOption* option = ff::av_opt_find(obj, name, nullptr, 0, 0);
    if (!option) {
        return 0;
    }
    *found = option;
    const int result = ff::av_opt_set(obj, name, value, 0);
    // Only an accepted value records obj; a rejected one still sets *found, so the caller stops
    // searching and reports the bad value.
    if (result >= 0) {
        taken.push_back(obj);
    }
    return result;
}

} // namespace

void TOptionContexts::Clear()
{
    OptionNames.clear();
    Taken.clear();
    for (AVCodecContext*& context : CodecContexts) {
        context = nullptr;
    }
    FormatContext = nullptr;
    ScalerContext = nullptr;
}

void TOptionContexts::Create(int scalerFlags)
{
    Free();
    for (int t = 0; t < MediaTypeCount; ++t) {
        // A failed allocation leaves the slot null, and SetGenericOption then skips that type.
        CodecContexts[t] = ff::avcodec_alloc_context3(nullptr);
        if (CodecContexts[t]) {
            CodecContexts[t]->codec_type = kTypes[t];
        }
    }
    FormatContext = ff::avformat_alloc_context();
    const auto format0 = static_cast<AVPixelFormat>(0);
    // This scaler has the same size and format on both sides and exists only to carry scaler
    // options; sws_getContext gives null when it refuses scalerFlags.
    ScalerContext = ff::sws_getContext(16, 16, format0, 16, 16, format0, scalerFlags, nullptr, nullptr, nullptr);
}

void TOptionContexts::Free()
{
    for (AVCodecContext*& context : CodecContexts) {
        if (context) {
            ff::avcodec_free_context(&context);
        }
    }
    if (FormatContext) {
        ff::avformat_free_context(FormatContext);
        FormatContext = nullptr;
    }
    if (ScalerContext) {
        ff::sws_freeContext(ScalerContext);
        ScalerContext = nullptr;
    }
    OptionNames.clear();
    Taken.clear();
}

bool SetGenericOption(TOptionContexts& contexts, const std::string& name, const std::string& value)
{
    const std::string opt = TrimWhitespace(name);
    const std::string arg = TrimWhitespace(value);
    if (opt.empty() || arg.empty()) {
        return false;
    }

    const AVOption* found = nullptr;
    std::vector<const void*> taken;
    int ret = 0;
    // Codec options are looked up on the video context with each type's flag, then set on
    // that type's context.
    for (int t = 0; t < TOptionContexts::MediaTypeCount && ret >= 0; ++t) {
        // Each flagged type is looked up on context 0 with its own flag, so an option flagged for
        // both video and audio is set on both contexts. The loop stops after the first rejected
        // value.
        const int flag = kTypeFlags[t];
        if (flag == 0 || !contexts.CodecContexts[0] || !contexts.CodecContexts[t]) {
            continue;
        }
        const AVOption* option = ff::av_opt_find(contexts.CodecContexts[0], opt.c_str(), nullptr, flag, 0);
        if (option) {
            ret = SetIfKnown(contexts.CodecContexts[t], opt.c_str(), arg.c_str(), &found, taken);
        }
    }
    // Format and scaler are tried only when no codec context knew the name, so a name known to
    // both goes to the codec contexts alone.
    if (!found) {
        ret = SetIfKnown(contexts.FormatContext, opt.c_str(), arg.c_str(), &found, taken);
    }
    if (!found) {
        ret = SetIfKnown(contexts.ScalerContext, opt.c_str(), arg.c_str(), &found, taken);
    }
    if (!found && (opt[0] == 'a' || opt[0] == 'v' || opt[0] == 's')) {
        // "ab", "vb", "sfoo": the rest of the name on that one type's codec context.
        const int t = opt[0] == 'a' ? AVMEDIA_TYPE_AUDIO : opt[0] == 'v' ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_SUBTITLE;
        // t is the AVMediaType value, which is also the CodecContexts order: "vb" sets "b" on
        // CodecContexts[0], and the unprefixed found->name is recorded.
        ret = SetIfKnown(contexts.CodecContexts[t], opt.c_str() + 1, arg.c_str(), &found, taken);
    }

    // A name that is found but rejected fails even if an earlier context accepted it, and none of
    // its entries are recorded.
    if (found && ret < 0) {
        ff::av_log(nullptr, AV_LOG_ERROR, "Invalid value \"%s\" for option \"%s\"\n", arg.c_str(), opt.c_str());
        return false;
    }
    if (!found) {
        return false;
    }
    contexts.OptionNames.emplace_back(found->name);
    for (const void* context : taken) {
        contexts.Taken.push_back({context, found->name});
    }
    if ((contexts.CodecContexts[0] && contexts.CodecContexts[0]->debug != 0) ||
        (contexts.FormatContext && contexts.FormatContext->debug != 0)) {
        FFLogger().SetLogLevel(llDebug);
    }
    return true;
}

bool IsGenericOptionName(const std::string& name)
{
    const std::string opt = TrimWhitespace(name);
    if (opt.empty()) {
        return false;
    }
    const AVClass* codecClass = ff::avcodec_get_class();
    const AVClass* formatClass = ff::avformat_get_class();
    const AVClass* scalerClass = ff::sws_get_class();
    auto knows = [](const AVClass* cls, const char* option, int flags) {
        // A fake object: a pointer to the class stands for a context of that class.
        return cls && ff::av_opt_find(&cls, option, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
    };
    for (int t = 0; t < TOptionContexts::MediaTypeCount; ++t) {
        if (kTypeFlags[t] != 0 && knows(codecClass, opt.c_str(), kTypeFlags[t])) {
            return true;
        }
    }
    if (knows(formatClass, opt.c_str(), 0) || knows(scalerClass, opt.c_str(), 0)) {
        return true;
    }
    return (opt[0] == 'a' || opt[0] == 'v' || opt[0] == 's') && opt.size() > 1 &&
           knows(codecClass, opt.c_str() + 1, 0);
}

void ApplyGenericOptions(const TOptionContexts& contexts, void* target, void* source, int requiredFlags)
{
    if (!target || !source) {
        return;
    }
    for (const TOptionContexts::TTakenOption& taken : contexts.Taken) {
        if (taken.Context != source) {
            continue;
        }
        const std::string& name = taken.Name;
        const AVOption* option = ff::av_opt_find(source, name.c_str(), nullptr, 0, 0);
        // Names that source no longer knows, or that lack any of requiredFlags, are skipped.
        if (!option || (option->flags & requiredFlags) != requiredFlags) {
            continue;
        }
        uint8_t* text = nullptr;
        // The value is read back from source as text and set on target by the same name; the
        // string is freed on every pass.
        if (ff::av_opt_get(source, name.c_str(), 0, &text) >= 0 && text) {
            ff::av_opt_set(target, name.c_str(), reinterpret_cast<const char*>(text), 0);
        }
        ff::av_free(text);
    }
}

} // namespace vek
