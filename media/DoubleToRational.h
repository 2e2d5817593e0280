#pragma once
#include "media/FFmpegApi.h"

namespace vek {

// The fraction nearest to x whose terms do not exceed max (aspect ratios, frame rates).
// NaN gives 0/0, infinities +-1/0.
AVRational DoubleToRational(double x, int max);

} // namespace vek
