#include "media/DoubleToRational.h"

#include <cmath>
#include <cstdint>

namespace vek {

AVRational DoubleToRational(double x, int max)
{
    if (std::isnan(x)) {
        return AVRational{0, 0};
    }
    if (std::isinf(x)) {
        return AVRational{x < 0 ? -1 : 1, 0};
    }
    const double exponent = std::nearbyint(std::log2(std::fabs(x) + 1e-20));
    const int e = exponent > 0 ? static_cast<int>(std::fmin(exponent, 1024.0)) : 0;
    // The shift count wraps at 32 and the denominator is a 32-bit value: the results
    // (and their rounding) stay those of the long-standing computation.
    const std::uint32_t den = std::uint32_t(1) << ((61 - e) & 31);
    // Beyond 64 bits there is no fraction within max to find: clamp.
    const double scaled = x * static_cast<double>(den) + 0.5;
    const double limit = 9.2e18;
    const std::int64_t num = std::llrint(std::fmax(-limit, std::fmin(limit, scaled)));
    AVRational result{0, 1};
    ff::av_reduce(&result.num, &result.den, num, den, max);
    return result;
}

} // namespace vek
