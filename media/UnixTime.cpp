/*
 * Casts the seconds to time_t and converts them to local date-time.
 */
#include "media/UnixTime.h"

namespace vek {

TDateTime UnixTimeToLocal(std::int64_t seconds)
{
    return UnixTimeToLocalDateTime(static_cast<std::time_t>(seconds));
}

} // namespace vek
