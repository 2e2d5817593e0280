// The one rate of a title that mixes film and video sections: the kind of most of its frames.
#include <gtest/gtest.h>

#include <string>

#include "app/core/MixedTitleRate.h"

namespace vektest {
namespace {

// Only DVD_VIDEO_MIXED titles with scanned frames get a rate. Film, video, telecined and unknown
// kinds, and mixed titles with nothing scanned, return an empty text.
TEST(MixedTitleRate, IsTheRateOfMostOfTheTitle)
{
    const struct {
        const char* Name;
        int FrameRate; // milli-fps
        int Kind;
        int Frames;
        int Repeated;
        const char* Rate;
    } cases[] = {
        {"mostly film", 29970, DVD_VIDEO_MIXED, 100, 40, "24000/1001"},
        {"half film", 29970, DVD_VIDEO_MIXED, 100, 25, "24000/1001"},
        {"mostly video", 29970, DVD_VIDEO_MIXED, 100, 24, "30000/1001"},
        {"a little film", 29970, DVD_VIDEO_MIXED, 100, 5, "30000/1001"},
        {"film alone: its own rate", 29970, DVD_VIDEO_FILM, 100, 50, ""},
        {"video alone", 29970, DVD_VIDEO_VIDEO, 100, 0, ""},
        {"telecined", 29970, DVD_VIDEO_TELECINED, 100, 0, ""},
        {"nothing read", 29970, DVD_VIDEO_MIXED, 0, 0, ""},
        {"PAL", 25000, DVD_VIDEO_UNKNOWN, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDVDTitleInfo info{};
        info.FrameRate = c.FrameRate;
        info.VideoKind = c.Kind;
        info.ScannedFrames = c.Frames;
        info.RepeatedFrames = c.Repeated;
        // A title that is all film repeats 50 of 100 frames (the film-alone row), so 25 of 100
        // marks half film. At 25 and above the film rate 24000/1001 is chosen; at 24 and below,
        // the video rate 30000/1001.
        EXPECT_EQ(vek::MixedTitleFrameRate(info), c.Rate);
    }
}

} // namespace
} // namespace vektest
