#pragma once
// The time texts of the preview and the editing dialogs.
#include <cstdint>
#include <string>

namespace vek {

// "%.2d:%.2d:%.2d.%.3d" of a position in µs (3,723,500,000 gives "01:02:03.500").
std::string LongTimeText(std::int64_t microseconds);

// H:MM:SS of a duration in µs rounded to whole seconds: hours without leading zeros; a
// negative duration counts as 0 (3,725,000,000 gives "1:02:05").
std::string HmsText(std::int64_t microseconds);

} // namespace vek
