/*
 * Turns option text into the values the engine uses: booleans and numbers, times parsed by the
 * media library, and small structured forms such as stream maps, aspect ratios, quantizer matrices
 * and fourcc tags. It also provides FormatText, which builds every error message, and the format
 * listings read from the library. The structured parsers walk a const char pointer with
 * ReadBaseDetectedInt and SkipSeparator. Each field takes its digits and then exactly one
 * following character, so a malformed piece usually reads as 0 instead of failing. Rejected values
 * raise FFmpegException with a FormatText message.
 */
#include "engine/OptionValues.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FFmpegException.h"
#include "media/AssertionFailure.h"
#include "media/FFmpegApi.h"
#include "platform/Text.h"

namespace vek {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A first vsnprintf call with a null buffer only measures the text. It uses a copy of the list
    // because a va_list is consumed by use, and args is still needed for the real write. A
    // negative n (an encoding error) gives an empty string.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) {
        // The size + 1 lets vsnprintf write its terminating null into the string's own terminator
        // slot, so no byte of text is cut off.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

bool OptionBool(const std::string& value) { return value != "0"; }

int OptionInt(const std::string& value) { return StrToInt(value); }

std::int64_t OptionInt64(const std::string& value) { return StrToInt64(value); }

double OptionFloat(const std::string& value) { return StrToFloat(value); }

std::int64_t OptionTime(const std::string& optionName, const std::string& value, bool isDate)
{
    std::int64_t microseconds = 0;
    // The last argument is the duration flag: 1 parses a duration, 0 parses a date.
    if (ff::av_parse_time(&microseconds, value.c_str(), isDate ? 0 : 1) < 0) {
        throw FFmpegException(FormatText("Invalid %s specification for %s: %s", isDate ? "date" : "duration",
                                         optionName.c_str(), value.c_str()));
    }
    return microseconds;
}

int ReadBaseDetectedInt(const char*& p)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 detects the base from the prefix: "0x10" gives 16 and "010" gives 8. When there are
    // no digits, end equals p, so the caller's pointer stays put.
    const long value = std::strtol(p, &end, 0);
    p = end;
    // long can be wider than int, so out-of-range values are clamped rather than truncated.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

namespace {

// Skips one separator character of any kind, when the text goes on.
void SkipSeparator(const char*& p)
{
    if (*p) {
        ++p;
    }
}

// A decimal number at the start of p with '.' as the point whatever the locale; 0 when none.
double ReadDecimal(const char* p)
{
    // std::from_chars accepts neither leading blanks nor a '+', so both are skipped first. This
    // way " +1.5" reads as 1.5.
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '+') {
        ++p;
    }
    double value = 0;
    const auto result = std::from_chars(p, p + std::strlen(p), value);
    return result.ec == std::errc() ? value : 0;
}

} // namespace

TStreamMap ParseStreamMap(const std::string& value)
{
    TStreamMap map;
    const char* p = value.c_str();
    map.FileIndex = ReadBaseDetectedInt(p);
    SkipSeparator(p);
    map.StreamIndex = ReadBaseDetectedInt(p);
    // If text is left after the stream index, a sync pair follows: "0.1:2.3" gives file 0, stream
    // 1, sync 2 and 3. "0.1" alone makes the stream its own sync source.
    if (*p) {
        SkipSeparator(p);
        map.SyncFileIndex = ReadBaseDetectedInt(p);
        SkipSeparator(p);
        map.SyncStreamIndex = ReadBaseDetectedInt(p);
    } else {
        map.SyncFileIndex = map.FileIndex;
        map.SyncStreamIndex = map.StreamIndex;
    }
    return map;
}

TMetadataMap ParseMetadataMap(const std::string& value)
{
    TMetadataMap map;
    const char* p = value.c_str();
    map.OutputFile = ReadBaseDetectedInt(p);
    SkipSeparator(p);
    map.InputFile = ReadBaseDetectedInt(p);
    return map;
}

TTimestampScale ParseTimestampScale(const std::string& value, int maxStreams)
{
    TTimestampScale scale;
    const char* p = value.c_str();
    scale.StreamIndex = ReadBaseDetectedInt(p);
    SkipSeparator(p);
    scale.Scale = ReadDecimal(p);
    // The scale is read before the index is checked, so a bad index fails whatever the scale text
    // holds.
    if (scale.StreamIndex < 0 || scale.StreamIndex >= maxStreams) {
        throw FFmpegException(FormatText("stream index over MAX_STREAMS(%d)", maxStreams));
    }
    return scale;
}

std::pair<std::string, std::string> ParseMetadata(const std::string& value)
{
    const size_t equals = value.find('=');
    if (equals == std::string::npos) {
        throw FFmpegException("Missing =");
    }
    return {value.substr(0, equals), value.substr(equals + 1)};
}

std::pair<int, int> ParseStreamId(const std::string& optionName, const std::string& value)
{
    const size_t colon = value.find(':');
    // A colon at position 0 or at the end is rejected here, before any number is parsed. So ":5"
    // and "5:" get the syntax message, not a conversion error.
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        throw FFmpegException(FormatText("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"",
                                         value.c_str(), optionName.c_str()));
    }
    const int index = OptionInt(value.substr(0, colon));
    const int id = OptionInt(value.substr(colon + 1));
    return {index, id};
}

float ParseAspect(const std::string& value)
{
    double ratio = 0;
    const size_t colon = value.find(':');
    if (colon != std::string::npos) {
        const int x = StrToIntDef(value.substr(0, colon), 0);
        const int y = StrToIntDef(value.substr(colon + 1), 0);
        // A non-numeric or non-positive height leaves the ratio at 0, which fails below. For
        // example, "16:9" gives about 1.778, while "4:0" throws.
        if (y > 0) {
            ratio = static_cast<double>(x) / y;
        }
    } else {
        ratio = StrToFloatDef(value, 0);
    }
    if (ratio == 0) {
        throw FFmpegException("Incorrect aspect ratio specification.");
    }
    return static_cast<float>(ratio);
}

TQuantMatrix ParseMatrix(const std::string& value)
{
    TQuantMatrix matrix{};
    const char* p = value.c_str();
    for (int i = 0; i < 64; ++i) {
        // atoi reads digits up to the next comma. A value above 65535 is narrowed to 16 bits.
        matrix[static_cast<size_t>(i)] = static_cast<std::uint16_t>(std::atoi(p));
        if (i == 63) {
            break;
        }
        // After the 64th value the loop has already stopped, so text after it is ignored. With
        // "1,2" no comma follows index 1, and the message reports coeff 1.
        p = std::strchr(p, ',');
        if (!p) {
            throw FFmpegException(FormatText("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), i));
        }
        ++p;
    }
    return matrix;
}

std::uint32_t ParseCodecTag(const std::string& kind, const std::string& value, const char* whereFile,
                            unsigned whereLine)
{
    if (value.size() != 4) {
        // Only the part after the last '/' of the caller's file path goes into the message.
        const char* file = std::strrchr(whereFile, '/');
        throw EAssertionFailed(FormatText("%s tag parameter must be 4 chars (%s, line %u)", kind.c_str(),
                                          file ? file + 1 : whereFile, whereLine));
    }
    const auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(value[i])); };
    // For "abcd", 'a' lands in bits 0-7 and 'd' in bits 24-31.
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

std::vector<std::string> SplitHookWords(const std::string& value)
{
    constexpr size_t kMaxWords = 254;
    // If the text has any '|', spaces stay inside the words.
    const char separator = value.find('|') != std::string::npos ? '|' : ' ';
    std::vector<std::string> words;
    size_t start = 0;
    // The <= lets the last word, which ends at value.size(), be taken. start then passes the end
    // and the loop stops. "a||b" gives ["a", "b"].
    while (start <= value.size() && words.size() < kMaxWords) {
        size_t end = value.find(separator, start);
        if (end == std::string::npos) {
            end = value.size();
        }
        if (end > start) {
            words.push_back(value.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

std::string BitstreamFilterName(const std::string& value)
{
    const size_t equals = value.find('=');
    // A leading "=" (equals at 0) returns the whole text as the name.
    return equals != std::string::npos && equals > 0 ? value.substr(0, equals) : value;
}

std::vector<std::string> PixelFormatListing()
{
    std::vector<std::string> lines;
    char line[256];
    // id -1 is asked for first and kept even though it has no name. Ids without a name are gaps in
    // the enumeration and are skipped.
    for (int id = -1; id < AV_PIX_FMT_NB; ++id) {
        const auto format = static_cast<AVPixelFormat>(id);
        if (id >= 0 && !ff::av_get_pix_fmt_name(format)) {
            continue;
        }
        if (ff::av_get_pix_fmt_string(line, sizeof line, format)) {
            lines.push_back(TrimControls(line));
        }
    }
    return lines;
}

std::vector<std::string> SampleFormatListing()
{
    std::vector<std::string> lines;
    char line[256];
    for (int id = -1; id < AV_SAMPLE_FMT_NB; ++id) {
        // Unlike the pixel listing, no name check is made; only entries the library formats into
        // the buffer are kept.
        if (ff::av_get_sample_fmt_string(line, sizeof line, static_cast<AVSampleFormat>(id))) {
            lines.push_back(TrimControls(line));
        }
    }
    return lines;
}

} // namespace vek
