#pragma once
// The value forms of the engine options and the parsers of the structured option values.
// Failures raise FFmpegException (or EConvertError / EAssertionFailed where stated).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {

// "0" is false, any other text (an empty one too) is true.
bool OptionBool(const std::string& value);
// Decimal (or the platform's hexadecimal forms); EConvertError otherwise.
int OptionInt(const std::string& value);
std::int64_t OptionInt64(const std::string& value);
double OptionFloat(const std::string& value);
// A duration ("[-][HH:]MM:SS[.m...]" or seconds) or, with isDate, a date, in µs.
// Fails with "Invalid duration|date specification for <option>: <value>".
std::int64_t OptionTime(const std::string& optionName, const std::string& value, bool isDate);

// strtol with base detection ("0x" hex, leading-zero octal) from *p; *p moves past the
// digits. Text that is no number gives 0 and does not move. Saturates to the int range.
int ReadBaseDetectedInt(const char*& p);

struct TStreamMap {
    int FileIndex = 0;
    int StreamIndex = 0;
    int SyncFileIndex = 0;
    int SyncStreamIndex = 0;
};

// "file.stream[:syncfile.syncstream]", any one character as each separator.
TStreamMap ParseStreamMap(const std::string& value);

struct TMetadataMap {
    int OutputFile = 0;
    int InputFile = 0;
};

// "out:in", any one character as the separator.
TMetadataMap ParseMetadataMap(const std::string& value);

struct TTimestampScale {
    int StreamIndex = 0;
    double Scale = 0;
};

// "stream:scale"; an index outside 0 .. maxStreams-1 fails with
// "stream index over MAX_STREAMS(<maxStreams>)".
TTimestampScale ParseTimestampScale(const std::string& value, int maxStreams);

// "key=value" split at the first "="; fails with "Missing =".
std::pair<std::string, std::string> ParseMetadata(const std::string& value);

// "index:value" for the option optionName; both parts must be there (else the "Invalid
// value ... required syntax is \"index:value\"" text) and be integers (EConvertError).
std::pair<int, int> ParseStreamId(const std::string& optionName, const std::string& value);

// "w:h" or a decimal number; 0 (no usable ratio) fails with
// "Incorrect aspect ratio specification.".
float ParseAspect(const std::string& value);

using TQuantMatrix = std::array<std::uint16_t, 64>;

// 64 comma-separated integers; too few fail with "Syntax error in matrix \"%s\" at coeff %d".
TQuantMatrix ParseMatrix(const std::string& value);

// A fourcc from 4 characters (first character in the low byte). Any other length raises
// EAssertionFailed with "<kind> tag parameter must be 4 chars" and the caller's location.
// (The builtins, not std::source_location: clang 14 cannot build the latter with libstdc++ 12.)
std::uint32_t ParseCodecTag(const std::string& kind, const std::string& value, const char* whereFile = __builtin_FILE(),
                            unsigned whereLine = __builtin_LINE());

// The "vhook" words: split at "|" when the text has one, else at spaces; empty words are
// dropped; at most 254 words.
std::vector<std::string> SplitHookWords(const std::string& value);

// The filter name of a bitstream-filter option value: the text before the first "=".
std::string BitstreamFilterName(const std::string& value);

// The library's pixel-format (sample-format) listing, one trimmed line per entry, header first.
std::vector<std::string> PixelFormatListing();
std::vector<std::string> SampleFormatListing();

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vek
