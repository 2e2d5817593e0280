#pragma once
// The texts the trim, crop and watermark dialogs show for times and source names.
#include <cstdint>
#include <string>

namespace vek {

// "%.2d:%.2d:%.2d.%.3d" of a time in µs; hours are not wrapped. 83,456,789 gives 00:01:23.456.
std::string LongTimeText(std::int64_t microseconds);
// The list column's trimmed length: three blanks, then "%.1d:%.2d:%.2d".
std::string ColumnTimeText(std::int64_t microseconds);
// Whole seconds as hours (unpadded), minutes and seconds: 3725 gives 1:02:05. Negative
// counts as 0.
std::string ClockText(std::int64_t seconds);
// The crop dialog's length: "%d.%.3d" of seconds and milliseconds, then " Seconds".
std::string LengthSecondsText(std::int64_t microseconds);

// A source name for a label: unchanged up to 50 characters, else its first 44 characters,
// "..", its extension (with the dot) and two blanks. Characters, not bytes.
std::string ShortSourceName(const std::string& sourceFile);
// True when ShortSourceName shortened the name (the label then gets a fixed width).
bool SourceNameShortened(const std::string& sourceFile);
// The watermark dialog's caption for a source.
std::string WatermarkCaption(const std::string& sourceFile);

} // namespace vek
