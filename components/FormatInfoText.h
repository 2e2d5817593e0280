#pragma once
// The multi-line description of an opened media file that the probe shows: file summary,
// metadata blocks, programs and one line per stream.
#include <cstdint>
#include <string>
#include <vector>

struct AVDictionary;
struct AVFormatContext;

namespace vek {

// Every line of the description, in order.
std::vector<std::string> FormatInfoLines(const AVFormatContext* context, const std::string& fileName,
                                         std::int64_t fileSize);

// "Metadata:" and one line per entry but "language", each after indent; nothing when the
// metadata is empty or holds only a language.
void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* metadata, const std::string& indent);

// "Stream #..." for one stream (without its metadata block).
std::string StreamLine(const AVFormatContext* context, unsigned index);

// ", 29.97 fps", ", 25 tbr", ", 90k tbn": the shortest of the three forms that shows the rate.
std::string RateText(double rate, const char* unit);

// µs as whole seconds "." six digits of microseconds ("5.025000").
std::string SecondsText(std::int64_t microseconds);

} // namespace vek
