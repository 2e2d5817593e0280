/*
 * Loads option presets, built in or read from a file, and applies each line as a codec name or a
 * codec option. LoadPreset resolves the preset text and applies the libx264 defaults first when
 * the video encoder is or may be libx264. It then parses key=value lines. SetCodecOption sends
 * each option either down the generic path or, for libx264, through TranslateLibx264Option;
 * translated private options are checked on a throwaway encoder context and then queued in
 * PendingCodecOptions for the video encoder.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <strings.h>

#include "engine/BuiltinPresets.h"
#include "engine/CodecOptionTranslation.h"
#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "platform/Text.h"

namespace vek {

namespace {

// Checks the translated options on a real libx264 encoder context, so that a bad value fails
// now, where the preset is applied, not later when the encoder opens. encoderMissing is set
// when this library build has no libx264.
bool CheckLibx264Options(const std::vector<TPrivateOption>& options, bool& encoderMissing)
{
    // With no libx264 in the build nothing can be checked, so the options are reported as valid
    // and the caller skips them.
    encoderMissing = false;
    const AVCodec* codec = ff::avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        encoderMissing = true;
        return true;
    }
    TCodecContextPtr context(ff::avcodec_alloc_context3(codec));
    // A context without private data cannot take private options, so the check fails.
    if (!context || !context->priv_data) {
        return false;
    }
    for (const TPrivateOption& option : options) {
        // The first rejected key or value fails the whole set.
        if (ff::av_opt_set(context->priv_data, option.Key.c_str(), option.Value.c_str(), 0) < 0) {
            return false;
        }
    }
    return true;
}

std::string NormalizedLineEnds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both CRLF and a lone CR become one LF; for example, "a\r\nb\rc" becomes "a\nb\nc".
        if (text[i] == '\r') {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result += text[i];
        }
    }
    return result;
}

bool ReadTextFile(const std::string& fileName, std::string& text)
{
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing. Directories and
    // other non-regular files are refused.
    if (!std::filesystem::is_regular_file(fileName, error)) {
        return false;
    }
    // Binary mode keeps the CR characters, which NormalizedLineEnds then handles.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Returns false when the option is rejected. Only libx264 options that the translation handles
// take the translated path. Everything else, including a libx264 key it does not know, goes
// straight to SetGenericOption.
bool TCustomFFmpeg::SetCodecOption(const std::string& Key, const std::string& Value, bool Libx264,
                                   const std::string& Context)
{
    if (!Libx264) {
        return SetGenericOption(Key, Value);
    }
    const TOptionTranslation translation = TranslateLibx264Option(Key, Value);
    if (!translation.Handled) {
        return SetGenericOption(Key, Value);
    }
    for (const std::string& item : translation.Skipped) {
        FFLogger().LogFmt(this, llVerbose, "%s: \"%s\" has no equivalent in the current libx264 and is skipped",
                          Context.c_str(), item.c_str());
    }
    bool encoderMissing = false;
    // All private options are checked before anything is set, so a bad value fails without leaving
    // this option partly applied.
    if (!CheckLibx264Options(translation.Private, encoderMissing)) {
        return false;
    }
    // The generic part of a translation is set under the original key.
    if (!translation.GenericValue.empty() && !SetGenericOption(Key, translation.GenericValue)) {
        return false;
    }
    for (const TPrivateOption& option : translation.Private) {
        if (encoderMissing) {
            FFLogger().LogFmt(this, llVerbose, "%s: \"%s=%s\" is skipped, this library build has no libx264",
                              Context.c_str(), option.Key.c_str(), option.Value.c_str());
        } else {
            PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Set(option.Key, option.Value);
        }
    }
    return true;
}

bool TCustomFFmpeg::GenericCodecOptionTaken(AVMediaType Type, const std::string& Name) const
{
    // A media type outside the option contexts' range counts as not taken.
    const AVCodecContext* context = Type >= 0 && Type < TOptionContexts::MediaTypeCount
                                        ? OptionContexts.CodecContexts[Type]
                                        : nullptr;
    return context && std::any_of(OptionContexts.Taken.begin(), OptionContexts.Taken.end(),
                                  [&](const TOptionContexts::TTakenOption& taken) {
                                      return taken.Context == context && taken.Name == Name;
                                  });
}

void TCustomFFmpeg::ApplyLibx264ImplicitDefaults(const std::string& Context)
{
    for (const TPrivateOption& item : Libx264ImplicitDefaults()) {
        const TOptionTranslation translation = TranslateLibx264Option(item.Key, item.Value);
        // A default counts as given when any of its translated private keys is already pending.
        // For untranslated keys, it counts as given when the generic option was taken on the video
        // context. Only the remaining defaults are set.
        const bool given =
            translation.Handled
                ? std::any_of(translation.Private.begin(), translation.Private.end(),
                              [&](const TPrivateOption& option) {
                                  return PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Has(option.Key);
                              })
                : GenericCodecOptionTaken(AVMEDIA_TYPE_VIDEO, item.Key);
        if (!given) {
            SetCodecOption(item.Key, item.Value, true, Context);
        }
    }
}

void TCustomFFmpeg::LoadPreset(const std::string& Kind, const std::string& Name)
{
    if (Kind.empty() || Name.empty()) {
        return;
    }
    // Only the first letter of Kind matters: 'f' means a file name only, and any other letter
    // tries built-in presets first.
    const char kind = Kind[0];
    std::string presetName = Name;
    const TOptionsPreset* builtin = nullptr;

    if (kind != 'f') {
        builtin = FindBuiltinPreset(Name.c_str());
        if (!builtin) {
            const std::string* codec = nullptr;
            if (kind == 'v' && !VideoCodecName.empty()) {
                codec = &VideoCodecName;
            } else if (kind == 'a' && !AudioCodecName.empty()) {
                codec = &AudioCodecName;
            } else if (!SubtitleCodecName.empty()) {
                codec = &SubtitleCodecName;
            }
            if (codec) {
                // Example: VideoCodecName "libx264" with kind 'v' and Name "slow" looks up
                // "libx264-slow".
                presetName = *codec + "-" + Name;
            }
            builtin = FindBuiltinPreset(presetName.c_str());
        }
    }

    std::string text;
    if (builtin) {
        text = builtin->Text;
    } else if (!ReadTextFile(Name, text)) {
        throw FFmpegException(FormatText("Preset \"%s\" not found", Name.c_str()));
    }

    // A built-in libx264 preset is written for libx264 even before a codec is chosen (the
    // output format's default codec may be libx264).
    const bool builtinLibx264 = builtin && strncasecmp(builtin->Name, "libx264-", 8) == 0;

    // A preset for libx264 describes the whole encoder in the 2010 terms: what it leaves
    // unnamed keeps the 2010 default, not the current libx264's.
    if (PendingVideoCodecIsLibx264() || (VideoCodecName.empty() && builtinLibx264)) {
        // Defaults go in before the preset's lines, so lines naming the same options are applied
        // after them.
        ApplyLibx264ImplicitDefaults(presetName);
    }

    std::istringstream lines(NormalizedLineEnds(TrimControls(text)));
    std::string line;
    while (std::getline(lines, line)) {
        line = TrimControls(line);
        if (line.empty()) {
            continue;
        }
        const size_t equals = line.find('=');
        // Example: "b=1M" gives key "b" and value "1M". A line with no '=', or with nothing on
        // either side of it, is a syntax error.
        const std::string key = equals == std::string::npos ? line : line.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        if (key.empty() || value.empty()) {
            throw FFmpegException(FormatText("%s: Invalid syntax: \"%s\"", presetName.c_str(), line.c_str()));
        }
        if (strcasecmp(key.c_str(), "acodec") == 0) {
            SetCodecName(AVMEDIA_TYPE_AUDIO, value);
        } else if (strcasecmp(key.c_str(), "vcodec") == 0) {
            SetCodecName(AVMEDIA_TYPE_VIDEO, value);
        } else if (strcasecmp(key.c_str(), "scodec") == 0) {
            SetCodecName(AVMEDIA_TYPE_SUBTITLE, value);
        } else {
            // Checked on every line, since an earlier vcodec line can change the video codec.
            const bool libx264 = PendingVideoCodecIsLibx264() || (VideoCodecName.empty() && builtinLibx264);
            // A 2010 libx264 name that the translation could not use fails here, as does an
            // option the preset's chosen encoder does not have.
            const bool translated = libx264 && TranslateLibx264Option(key, "").Handled;
            // A rejected option may still be kept for later by PendPresetOption. The exception is
            // a libx264 name the translation knows, which fails at once.
            if (!SetCodecOption(key, value, libx264, presetName) &&
                (translated || !PendPresetOption(kind, key, value, presetName))) {
                throw FFmpegException(FormatText("%s: Invalid option or argument: \"%s\", parsed as \"%s\" = \"%s\"",
                                                 presetName.c_str(), line.c_str(), key.c_str(), value.c_str()));
            }
        }
    }
}

} // namespace vek
