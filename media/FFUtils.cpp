/*
 * Turns library values into display text: error codes through a fixed table, then the library's
 * own error text, then the C library's, then a numbered fallback; microsecond times into clock
 * text; byte counts into binary-unit sizes; codec parameters into a name found through the bound
 * encoder or decoder. MetadataValue and CodecDescription call their ff:: pointers without checking
 * them, so avutil and avcodec must be bound first, while ErrorText tests av_strerror and also
 * works unbound.
 */
#include "media/FFUtils.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Text.h"

namespace vek {

namespace {

// Fixed texts for the codes met most often, several codes sharing one text (end of file and a
// broken pipe both read "End of file"); null means no fixed text and sends ErrorText on to its
// fallbacks.
const char* ErrorMessage(int code)
{
    switch (code) {
    case AVERROR_PATCHWELCOME:
        return "Not yet implemented in FFmpeg";
    case AVERROR_PROTOCOL_NOT_FOUND:
        return "Unsupported network protocol";
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR(EILSEQ):
        return "Unknown format";
    case AVERROR(EDOM):
        return "Number syntax expected in filename";
    case AVERROR_EOF:
    case AVERROR(EPIPE):
        return "End of file";
    case AVERROR_INVALIDDATA:
    case AVERROR(EINVAL):
        return "Invalid data found when processing input";
    case AVERROR(ENOMEM):
        return "Not enough memory";
    case AVERROR(EIO):
        return "I/O error";
    case AVERROR(ENOENT):
        return "No such file or directory";
    default:
        return nullptr;
    }
}

} // namespace

std::string ErrorText(const std::string& prefix, int code)
{
    if (const char* message = ErrorMessage(code)) {
        return prefix + ": " + message;
    }
    // Every other system error and the libraries' own codes in the libraries' words
    // ("Permission denied", "Is a directory", "Encoder not found").
    if (code < 0 && ff::av_strerror) {
        // Zero-filled so that a failed or empty lookup leaves words[0] at '\0', which the check
        // below treats as no text.
        char words[AV_ERROR_MAX_STRING_SIZE] = {};
        if (ff::av_strerror(code, words, sizeof words) == 0 && words[0] != '\0') {
            return prefix + ": " + words;
        }
    } else if (code < 0 && code > -4096) {
        const std::string words = std::strerror(-code);
        if (words.rfind("Unknown error", 0) != 0) {
            return prefix + ": " + words;
        }
    }
    // Zero, positive codes and codes no source names end here, e.g. -99999 with nothing bound
    // gives prefix + ": Error number -99999 occurred".
    char text[64];
    std::snprintf(text, sizeof text, "Error number %d occurred", code);
    return prefix + ": " + text;
}

std::string TimeText(std::int64_t microseconds)
{
    // Checked before any division, so the unset marker never prints as a huge negative time.
    if (microseconds == AV_NOPTS_VALUE) {
        return "N/A";
    }
    // E.g. 3723456789 us: 3723 s, so hours 1, minutes 62 % 60 = 2, secs 3, millis 456, printed
    // "01:02:03.456" (%.2 on an integer pads to two digits).
    const std::int64_t seconds = microseconds / 1000000;
    const std::int64_t hours = seconds / 60 / 60;
    const std::int64_t minutes = (seconds / 60) % 60;
    const std::int64_t secs = seconds % 60;
    // The leftover microseconds are cut to whole milliseconds, never rounded: 999999 us gives
    // ".999".
    const std::int64_t millis = (microseconds % 1000000) * 1000 / 1000000;
    char text[96];
    std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.3" PRId64, hours, minutes, secs,
                  millis);
    return text;
}

std::string SizeText(std::int64_t bytes)
{
    char text[64];
    // Each unit starts just above its size: 1024 bytes still prints "1024 Byte", exactly 1048576
    // prints "1024.00 KB", and 1536 gives "1.50 KB".
    if (bytes > 1073741824) {
        std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / 1073741824.0);
    } else if (bytes > 1048576) {
        std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1048576.0);
    } else if (bytes > 1024) {
        std::snprintf(text, sizeof text, "%.2f KB", static_cast<double>(bytes) / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 " Byte", bytes);
    }
    return text;
}

std::string MetadataValue(const AVDictionary* metadata, const std::string& key, const std::string& defaultValue)
{
    // A null previous entry and no flags return the first match only.
    const AVDictionaryEntry* entry = ff::av_dict_get(metadata, key.c_str(), nullptr, 0);
    // An entry with a null value counts as a missing key.
    return entry && entry->value ? std::string(entry->value) : defaultValue;
}

std::string CodecDescription(const AVCodecParameters* parameters, bool encoder)
{
    if (!parameters) {
        return std::string();
    }
    // The flag picks which registry is searched; an id with a decoder but no encoder falls through
    // to the tag below.
    const AVCodec* codec = encoder ? ff::avcodec_find_encoder(parameters->codec_id)
                                   : ff::avcodec_find_decoder(parameters->codec_id);
    if (codec) {
        // A null or blank long name returns only the short name; otherwise the result reads like
        // "name(Long Name)".
        const std::string longName = TrimWhitespace(codec->long_name ? codec->long_name : "");
        if (longName.empty()) {
            return codec->name;
        }
        return std::string(codec->name) + "(" + longName + ")";
    }
    if (parameters->codec_id == AV_CODEC_ID_MPEG2TS) {
        return "mpeg2ts";
    }
    // The old parameters' 32-byte codec name field is gone from AVCodecParameters: the
    // description falls through to the codec tag.
    const std::uint32_t tag = parameters->codec_tag;
    char chars[4];
    bool printable = true;
    // The tag's bytes are read lowest first, so the first printed character is the low byte; any
    // byte outside 32..126 (and, where char is signed, any byte of 128 or more) prints the whole
    // tag as hex only.
    for (int i = 0; i < 4; ++i) {
        chars[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
        printable = printable && chars[i] >= 32 && chars[i] <= 126;
    }
    char text[64];
    if (printable) {
        // %04X pads to at least four hex digits; a tag using all four bytes shows eight.
        std::snprintf(text, sizeof text, "%c%c%c%c / 0x%04X", chars[0], chars[1], chars[2], chars[3], tag);
    } else {
        std::snprintf(text, sizeof text, "0x%04x", tag);
    }
    return text;
}

std::string MediaTypeName(int type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return "Video";
    case AVMEDIA_TYPE_AUDIO:
        return "Audio";
    case AVMEDIA_TYPE_DATA:
        return "Data";
    case AVMEDIA_TYPE_SUBTITLE:
        return "Subtitle";
    case AVMEDIA_TYPE_ATTACHMENT:
        return "Attachment";
    default:
        return "Unknown";
    }
}

} // namespace vek
