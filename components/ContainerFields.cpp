/*
 * Reads file-level values from the format context's I/O and from metadata dictionaries, turning
 * absent or unreadable entries into 0 or a caller's default instead of failing.
 */
#include "components/ContainerFields.h"

#include <cstdlib>

#include "media/FFUtils.h"
#include "media/FFmpegApi.h"

namespace vek {

namespace {

int LeadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // strtol reads digits up to the first non-digit after optional whitespace and sign, so "3/12"
    // gives 3 and "2004-05-01" gives 2004; no digits, a negative value or one above INT_MAX gives
    // 0.
    if (end == begin || value < 0 || value > 0x7fffffffL) {
        return 0;
    }
    return static_cast<int>(value);
}

// The first of two keys that is present.
std::string EitherValue(const AVDictionary* metadata, const char* key, const char* other,
                        const std::string& defaultValue)
{
    // The first key wins whenever av_dict_get finds it, whatever its value.
    if (ff::av_dict_get(metadata, key, nullptr, 0)) {
        return MetadataValue(metadata, key, defaultValue);
    }
    return MetadataValue(metadata, other, defaultValue);
}

} // namespace

std::int64_t ContainerFileSize(const AVFormatContext* context)
{
    if (!context || !context->pb) {
        return 0;
    }
    const std::int64_t size = ff::avio_size(context->pb);
    // avio_size reports a negative error code when the size is unknown; that becomes 0.
    return size > 0 ? size : 0;
}

std::int64_t ContainerTimeStamp(const AVDictionary* metadata)
{
    const std::string text = MetadataValue(metadata, "creation_time", "");
    if (text.empty()) {
        return 0;
    }
    std::int64_t us = 0;
    // av_parse_time with 0 reads a date, not a duration, into microseconds since 1970.
    if (ff::av_parse_time(&us, text.c_str(), 0) < 0) {
        return 0;
    }
    return us / 1000000;
}

int ContainerYear(const AVDictionary* metadata)
{
    return LeadingNumber(EitherValue(metadata, "year", "date", ""));
}

int ContainerTrack(const AVDictionary* metadata) { return LeadingNumber(MetadataValue(metadata, "track", "")); }

std::string ContainerAuthor(const AVDictionary* metadata) { return EitherValue(metadata, "author", "artist", ""); }

std::string ProgramProviderName(const AVDictionary* metadata, const std::string& defaultValue)
{
    return EitherValue(metadata, "provider_name", "service_provider", defaultValue);
}

std::string ProgramServiceName(const AVDictionary* metadata, const std::string& defaultValue)
{
    return EitherValue(metadata, "name", "service_name", defaultValue);
}

} // namespace vek
