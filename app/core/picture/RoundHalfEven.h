#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace vek {

// Nearest integer, halves to the even neighbour (the rounding of the table formulas), as a
// 64-bit value. Independent of the floating-point rounding mode; NaN gives 0 and values
// beyond the 64-bit range saturate.
inline std::int64_t RoundHalfEven(long double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    constexpr long double limit = 0x1p63L;
    if (x >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (x <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    const long double lower = std::floor(x);
    const long double fraction = x - lower;
    auto result = static_cast<std::int64_t>(lower);
    if (fraction > 0.5L || (fraction == 0.5L && (result & 1) != 0)) {
        ++result;
    }
    return result;
}

} // namespace vek
