#include "engine/H264Levels.h"

#include <cmath>
#include <iterator>

namespace vek {

namespace {

struct TH264Level {
    int Level;          // level x 10
    double MaxMbRate;   // macroblocks a second
    int MaxFrameMbs;    // macroblocks a frame
};

// The level limits of the H.264 standard that concern the picture (level 1b left out: an
// encoder names it as 1.1 with a flag).
constexpr TH264Level kLevels[] = {
    {10, 1485, 99},       {11, 3000, 396},      {12, 6000, 396},      {13, 11880, 396},
    {20, 11880, 396},     {21, 19800, 792},     {22, 20250, 1620},    {30, 40500, 1620},
    {31, 108000, 3600},   {32, 216000, 5120},   {40, 245760, 8192},   {41, 245760, 8192},
    {42, 522240, 8704},   {50, 589824, 22080},  {51, 983040, 36864},  {52, 2073600, 36864},
};

bool Holds(const TH264Level& limits, int widthMbs, int heightMbs, double framesPerSecond)
{
    const int frameMbs = widthMbs * heightMbs;
    // Neither side may be longer than the square root of eight frames' worth.
    const double longestSide = std::sqrt(8.0 * limits.MaxFrameMbs);
    return frameMbs <= limits.MaxFrameMbs && widthMbs <= longestSide && heightMbs <= longestSide &&
           (framesPerSecond <= 0 || frameMbs * framesPerSecond <= limits.MaxMbRate * 1.0001);
}

} // namespace

int FittingH264Level(int level, int width, int height, double framesPerSecond)
{
    const TH264Level* named = nullptr;
    for (const TH264Level& limits : kLevels) {
        if (limits.Level == level) {
            named = &limits;
        }
    }
    if (!named || width <= 0 || height <= 0) {
        return level;
    }
    const int widthMbs = (width + 15) / 16;
    const int heightMbs = (height + 15) / 16;
    for (const TH264Level* limits = named; limits != std::end(kLevels); ++limits) {
        if (Holds(*limits, widthMbs, heightMbs, framesPerSecond)) {
            return limits->Level;
        }
    }
    return kLevels[std::size(kLevels) - 1].Level;
}

} // namespace vek
