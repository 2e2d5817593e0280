/*
 * Formats microsecond counts as clock texts. LongTimeText truncates to milliseconds, and HmsText
 * rounds to the nearest second.
 */
#include "app/core/PreviewTimeText.h"

#include <cstdio>

namespace vek {

std::string LongTimeText(std::int64_t p)
{
    const long long hours = p / 3600000000LL;
    const long long minutes = (p / 60000000LL) % 60;
    const long long seconds = (p / 1000000LL) % 60;
    // The leftover microseconds are truncated to milliseconds, so 500,999 gives 500.
    const long long milliseconds = (p % 1000000LL) * 1000 / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, seconds, milliseconds);
    return text;
}

std::string HmsText(std::int64_t microseconds)
{
    // Adding 500,000 rounds half up, so 1,500,000 µs gives 2 seconds.
    long long total = microseconds <= 0 ? 0 : (microseconds + 500000) / 1000000;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%.2lld:%.2lld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

} // namespace vek
