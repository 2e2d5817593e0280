#pragma once
#include <cstdint>

#include "platform/LocalTime.h"

namespace vek {

// Seconds since 1970 (UTC) -> local date-time, with the zone's offset at that moment.
TDateTime UnixTimeToLocal(std::int64_t seconds);

} // namespace vek
