// What the display flags of a stream's first frames say about its rate: 3:2 soft pulldown is
// film at 4/5 of the rate the stream header gives; anything else is shown as coded. Fields
// repeated in two frames of every five are film telecined into the video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SourceCadence.h"
#include "media/FFmpegLoader.h"

namespace vektest {
namespace {

struct TCadenceCase {
    const char* Name;
    std::vector<int> RepeatPicts; // of the decoded frames, in display order
    AVRational Shown;
    bool Film;
    AVRational Coded; // when Film
};

// n groups of a four-frame pattern.
std::vector<int> Repeat(const std::vector<int>& pattern, int groups)
{
    std::vector<int> frames;
    for (int g = 0; g < groups; ++g) {
        frames.insert(frames.end(), pattern.begin(), pattern.end());
    }
    return frames;
}

TEST(SourceCadence, FilmIsToldByEveryOtherFrameRepeatingAField)
{
    ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
    const AVRational ntsc{30000, 1001};
    const TCadenceCase cases[] = {
        {"3:2 from the first frame", Repeat({1, 0, 1, 0}, 9), ntsc, true, {24000, 1001}},
        {"2:3, the second frame first", Repeat({0, 1, 0, 1}, 9), ntsc, true, {24000, 1001}},
        {"30 fps header", Repeat({1, 0, 1, 0}, 9), {30, 1}, true, {24, 1}},
        {"video: no repeats", Repeat({0, 0, 0, 0}, 9), ntsc, false, {}},
        {"a repeat now and then", Repeat({1, 0, 0, 0}, 9), ntsc, false, {}},
        {"frames doubled, not fields", Repeat({2, 2, 2, 2}, 9), ntsc, false, {}},
        {"too few frames to tell", Repeat({1, 0, 1, 0}, 1), ntsc, false, {}},
        {"no rate in the header", Repeat({1, 0, 1, 0}, 9), {0, 1}, false, {}},
    };
    for (const TCadenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const vek::TSourceCadence cadence = vek::CadenceOfFrames(c.RepeatPicts, c.Shown);
        EXPECT_EQ(cadence.Film, c.Film);
        EXPECT_EQ(cadence.Frames, static_cast<int>(c.RepeatPicts.size()));
        if (c.Film) {
            EXPECT_EQ(cadence.CodedRate.num, c.Coded.num);
            EXPECT_EQ(cadence.CodedRate.den, c.Coded.den);
        }
    }
}

// idet's count of frames that repeat a field of the frame before: telecined film repeats one
// in two frames of every five; video none; a static picture nearly all.
TEST(SourceCadence, TelecineIsToldByTwoRepeatedFieldsInFive)
{
    const struct {
        const char* Name;
        int Frames;
        int Repeated;
        bool Telecined;
    } cases[] = {
        {"3:2 exactly", 45, 18, true},
        {"3:2 with a few misses", 45, 14, true},
        {"3:2 with a few extra", 45, 22, true},
        {"video", 45, 0, false},
        {"video, now and then", 45, 5, false},
        {"a still picture", 45, 44, false},
        {"too few frames to tell", 10, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(vek::TelecinedFields(c.Frames, c.Repeated), c.Telecined);
    }
}

} // namespace
} // namespace vektest
