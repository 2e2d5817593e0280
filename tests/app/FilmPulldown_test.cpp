// NTSC film with soft pulldown (23.976 progressive frames whose display flags repeat a field of
// every other frame) ripped the way the window rips a title: "as source" keeps exactly the
// coded frames, labelled 24000/1001; a profile fixed at 29.97 shows every 4 film frames as 5
// in the 3:2 pattern of the disc's own fields; a 29.97 video title stays as it is. Sound and
// picture end together in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/TitleRipSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FieldFrames.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr int FilmTitle = 0;  // 48 film frames
constexpr int VideoTitle = 1; // 60 video frames
constexpr int MixedTitle = 2; // the film title's frames, then the video title's
constexpr int TelecinedTitle = 3; // the film title's frames woven into 60 interlaced frames
constexpr int FilmFrames = 48;
constexpr int VideoFrames = 60;

// How the output's pictures are made from the title's frames.
enum class TExpect {
    Coded,       // one picture per coded frame, at the coded frames' own rate
    WovenFields, // the fields the title shows, paired: 4 film frames as 5 pictures in 3:2
    ShownTwice,  // the same pictures shown whole: each is the frame of its first field
};

struct TRipCase {
    const char* Name;
    int Title;
    int Code;
    TExpect Expect;
    bool FilmDetection = true; // the preference
};

void PrintTo(const TRipCase& c, std::ostream* os) { *os << c.Name; }

const TRipCase RipCases[] = {
    {"FilmAsSourceToMatroska", FilmTitle, 2500, TExpect::Coded},
    {"FilmAsSourceToIpodMp4", FilmTitle, 0, TExpect::Coded},
    {"FilmAsSourceToAvi", FilmTitle, 803, TExpect::Coded},
    {"FilmToDvdNtsc", FilmTitle, 2200, TExpect::WovenFields},
    {"FilmToSvcdNtsc", FilmTitle, 2300, TExpect::WovenFields},
    {"FilmToVcdNtsc", FilmTitle, 2400, TExpect::ShownTwice},
    {"FilmToPsp", FilmTitle, 400, TExpect::ShownTwice},
    {"VideoAsSourceToMatroska", VideoTitle, 2500, TExpect::Coded},
    {"VideoAsSourceToIpodMp4", VideoTitle, 0, TExpect::Coded},
    {"VideoToDvdNtsc", VideoTitle, 2200, TExpect::Coded},
    {"MixedToDvdNtsc", MixedTitle, 2200, TExpect::WovenFields},
    {"MixedToVcdNtsc", MixedTitle, 2400, TExpect::ShownTwice},
    // "As source", a mixed title takes the rate of most of it (half film here: film), its video
    // frames shown at that rate, one in five left out.
    {"MixedAsSourceToMatroska", MixedTitle, 2500, TExpect::Coded},
    // Telecined film is turned back into its frames where the rate is the source's, and left
    // as it is at 29.97 or with film detection off.
    {"TelecinedAsSourceToMatroska", TelecinedTitle, 2500, TExpect::Coded},
    {"TelecinedAsSourceToIpodMp4", TelecinedTitle, 0, TExpect::Coded},
    {"TelecinedToDvdNtsc", TelecinedTitle, 2200, TExpect::WovenFields},
    {"TelecinedWithoutFilmDetection", TelecinedTitle, 2500, TExpect::WovenFields, false},
};

// A picture as expected: the frame numbers of its top and bottom fields.
struct TPictureFields {
    int Top;
    int Bottom;
};

// What the output's pictures are. Film shows its frames A B C D as the fields A A A B B C C
// C D D (the first frame of each four repeating its first field): pictures A|A A|B B|C C|C
// D|D (top|bottom). Video frames show as coded.
std::vector<TPictureFields> ExpectedPictures(const TRipCase& c)
{
    std::vector<TPictureFields> pictures;
    const bool film = c.Title != VideoTitle;
    const bool video = c.Title == VideoTitle || c.Title == MixedTitle;
    if (film) {
        for (int k = 0; k < FilmFrames; ++k) {
            if (c.Expect == TExpect::Coded) {
                pictures.push_back({k, k});
                continue;
            }
            const int group = k - k % 4;
            const TPictureFields pattern[5] = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 3}};
            if (k % 4 == 0) {
                for (const TPictureFields& p : pattern) {
                    pictures.push_back({group + p.Top, group + p.Bottom});
                }
            }
        }
    }
    if (video) {
        for (int k = 0; k < VideoFrames; ++k) {
            pictures.push_back({k, k});
        }
    }
    return pictures;
}

// Where the last packet of a type ends, in seconds.
double EndOf(const std::vector<TPacketTiming>& packets, const std::string& type)
{
    double end = -1;
    for (const TPacketTiming& p : packets) {
        if (p.Type == type && (p.HasPts || p.HasDts)) {
            end = std::max(end, (p.HasPts ? p.Pts : p.Dts) + p.Duration);
        }
    }
    return end;
}

class FilmPulldown : public testing::TestWithParam<TRipCase> {
protected:
    void SetUp() override
    {
        const std::string missing = MissingNtscDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
};

TEST_P(FilmPulldown, GivesThePicturesTheTitleShowsAtTheRateItsFramesHave)
{
    const TRipCase& c = GetParam();
    TTempDir work("vekfilm");
    const TTitleRip rip = RipTitle(SharedNtscTestDvd().Folder, c.Title, c.Code, work.Path(),
                                   [&c](vek::TIniFile& settings, const std::string& section) {
                                       // Where the profile offers it, the rate is the source's.
                                       if (settings.ReadString(section, "paraFrameRate", "") != "29.97") {
                                           settings.WriteString(section, "paraFrameRate", "as source");
                                       }
                                       if (!c.FilmDetection) {
                                           settings.WriteString(vek::SettingsKey::Section,
                                                                vek::SettingsKey::FilmDetection, "0");
                                       }
                                   });
    ASSERT_TRUE(rip.Error.empty()) << rip.Error;

    const TFieldFrames read = ReadFieldFrames(rip.Output);
    const std::vector<TFieldFrame>& frames = read.Frames;
    std::string seen; // the pictures as read, for the failure messages
    for (const TFieldFrame& f : frames) {
        seen += " " + std::to_string(f.Whole) + "(" + std::to_string(f.Top) + "|" + std::to_string(f.Bottom) + ")";
    }
    SCOPED_TRACE("pictures, whole (top|bottom):" + seen);
    const bool pulldown = c.Expect != TExpect::Coded;
    // A mixed title "as source" is film for the most part here (half of it).
    const bool mixedAsSource = c.Title == MixedTitle && c.Expect == TExpect::Coded;
    const bool filmFrames = c.Title == FilmTitle || (c.Title == TelecinedTitle && c.FilmDetection) || mixedAsSource;
    const int expectedRateNum = filmFrames && !pulldown ? 24000 : 30000;
    const double frameSeconds = 1001.0 / expectedRateNum;

    // The rate the file states is what its pictures are (a profile's "29.97" may be 2997/100).
    if (expectedRateNum == 24000) {
        EXPECT_EQ(read.AverageRate.Num * 1001LL, read.AverageRate.Den * 24000LL)
            << read.AverageRate.Num << "/" << read.AverageRate.Den;
    } else {
        EXPECT_NEAR(read.AverageRate.ToDouble(), expectedRateNum / 1001.0, 1e-3)
            << read.AverageRate.Num << "/" << read.AverageRate.Den;
    }
    EXPECT_NEAR(read.BaseRate.ToDouble(), expectedRateNum / 1001.0, 1e-3)
        << read.BaseRate.Num << "/" << read.BaseRate.Den;

    if (mixedAsSource) {
        // The film's frames as coded, then the video's at the film's rate: one in five left
        // out, evenly (five frames apart), the 4/5 of them that its length holds (within one).
        ASSERT_GT(frames.size(), static_cast<size_t>(FilmFrames));
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].Top, frames[k].Bottom) << "picture " << k;
            if (k < static_cast<size_t>(FilmFrames)) {
                EXPECT_EQ(frames[k].Whole, static_cast<int>(k)) << "picture " << k;
            }
        }
        const size_t videoShown = frames.size() - FilmFrames;
        EXPECT_NEAR(static_cast<double>(videoShown), VideoFrames * 4.0 / 5.0, 1.0);
        EXPECT_EQ(frames[FilmFrames].Whole, 0);
        EXPECT_EQ(frames.back().Whole, VideoFrames - 1);
        int lastLeftOut = -1;
        for (size_t k = FilmFrames + 1; k < frames.size(); ++k) {
            const int step = frames[k].Whole - frames[k - 1].Whole;
            EXPECT_TRUE(step == 1 || step == 2) << "picture " << k << ": frame " << frames[k].Whole;
            if (step == 2) {
                const int leftOut = frames[k].Whole - 1;
                if (lastLeftOut >= 0) {
                    EXPECT_EQ(leftOut - lastLeftOut, 5) << "frame " << leftOut << " left out";
                }
                lastLeftOut = leftOut;
            }
        }
    }
    const std::vector<TPictureFields> expected = mixedAsSource ? std::vector<TPictureFields>{} : ExpectedPictures(c);
    ASSERT_TRUE(mixedAsSource || frames.size() == expected.size()) << frames.size() << " pictures";
    for (size_t k = 0; k < expected.size(); ++k) {
        const TFieldFrame& f = frames[k];
        const TPictureFields& want = expected[k];
        if (c.Expect == TExpect::WovenFields) {
            EXPECT_EQ(f.Top, want.Top) << "picture " << k;
            EXPECT_EQ(f.Bottom, want.Bottom) << "picture " << k;
            if (c.Title != TelecinedTitle) { // woven here, not in the source
                EXPECT_TRUE(f.Interlaced && f.TopFieldFirst) << "picture " << k;
            }
        } else {
            EXPECT_EQ(f.Whole, want.Top) << "picture " << k;
            // No picture combs two frames.
            EXPECT_EQ(f.Top, f.Bottom) << "picture " << k;
        }
    }

    // Evenly timed at the stated rate (from the second picture: how long the first one is
    // shown is the container's start).
    ASSERT_GT(frames.size(), 2u);
    for (size_t k = 2; k < frames.size(); ++k) {
        EXPECT_NEAR(frames[k].Time - frames[1].Time, static_cast<double>(k - 1) * frameSeconds, frameSeconds / 4)
            << "picture " << k;
    }

    const std::vector<TPacketTiming> packets = ReadPacketTimings(rip.Output);
    const double videoEnd = EndOf(packets, "video");
    const double audioEnd = EndOf(packets, "audio");
    ASSERT_GT(videoEnd, 0);
    ASSERT_GT(audioEnd, 0);
    // The mixed title joins two clips, each with its sound padded to whole MP2 frames (24 ms).
    const double slack = c.Title == MixedTitle ? 1152.0 / 48000.0 : 0.0;
    EXPECT_NEAR(audioEnd, videoEnd, frameSeconds + slack)
        << "sound ends at " << audioEnd << " s, pictures at " << videoEnd;
}

INSTANTIATE_TEST_SUITE_P(Titles, FilmPulldown, testing::ValuesIn(RipCases),
                         [](const testing::TestParamInfo<TRipCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest
