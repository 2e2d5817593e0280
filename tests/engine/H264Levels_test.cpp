#include <gtest/gtest.h>

#include "engine/H264Levels.h"

using namespace vek;

namespace {

struct TLevelCase {
    int Level;
    int Width;
    int Height;
    double Fps;
    int Expected;
};

TEST(H264Levels, ALevelThePictureExceedsIsRaisedToTheLowestThatHoldsIt)
{
    const TLevelCase cases[] = {
        {30, 320, 240, 29.97, 30},
        {30, 720, 480, 29.97, 30},
        {30, 720, 480, 30, 30},     // exactly the 3.0 macroblock rate
        {30, 720, 576, 25, 30},     // exactly the 3.0 frame size and rate
        {30, 720, 576, 30, 31},
        {30, 1280, 720, 25, 31},
        {30, 1280, 720, 23.976, 31},
        {30, 1920, 1080, 25, 40},
        {30, 1920, 1080, 60, 42},
        {13, 320, 240, 30, 13},
        {13, 640, 480, 30, 30},     // 2.1 and 2.2 hold the frame but not its rate
        {41, 640, 480, 25, 41},     // a higher level than needed stays
        {30, 2048, 64, 25, 31},     // 128 macroblocks wide: longer than 3.0 allows
        {30, 4096, 2304, 60, 52},   // beyond every level: the highest
        {0, 1920, 1080, 25, 0},     // no level named: the encoder's choice
        {35, 1920, 1080, 25, 35},   // not a level
        {30, 1280, 720, 0, 31},     // rate unknown: the frame size alone
    };
    for (const TLevelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Level) + " " + std::to_string(c.Width) + "x" + std::to_string(c.Height) + " " +
                     std::to_string(c.Fps));
        EXPECT_EQ(FittingH264Level(c.Level, c.Width, c.Height, c.Fps), c.Expected);
    }
}

} // namespace
