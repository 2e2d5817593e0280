#pragma once
// The texts the rest of the system shows for library values: error codes, durations,
// sizes, metadata, codecs and media types.
#include <cstdint>
#include <string>

#include "media/FFmpegApi.h"

namespace vek {

// prefix + ": " + the message for a library error code.
std::string ErrorText(const std::string& prefix, int code);
// "hh:mm:ss.mmm" (hours may grow past two digits) or "N/A" for AV_NOPTS_VALUE.
std::string TimeText(std::int64_t microseconds);
// "%d Byte", "%.2f KB", "%.2f MB" or "%.2f GB".
std::string SizeText(std::int64_t bytes);
// The value of the first entry whose whole key matches (letter case ignored, as the
// library compares without flags), else defaultValue.
std::string MetadataValue(const AVDictionary* metadata, const std::string& key, const std::string& defaultValue);
// "name(long name)" of the encoder or decoder for the parameters, or a fallback from the tag.
std::string CodecDescription(const AVCodecParameters* parameters, bool encoder);
// "Video", "Audio", "Data", "Subtitle", "Attachment" or "Unknown".
std::string MediaTypeName(int type);

} // namespace vek
