#pragma once
// The H.264 levels' limits on the picture: frame size and macroblock rate.

namespace vek {

// The lowest level (level x 10, as codec contexts hold it) at or above level whose limits
// hold a width x height picture at framesPerSecond; level itself when it holds the picture
// or is not one of the levels (0, unset); the highest level when none holds it.
int FittingH264Level(int level, int width, int height, double framesPerSecond);

} // namespace vek
