// A frame size in the settings file that no encoder could take (negative, or sides beyond
// the largest one) counts as the source's side, as a side that is no number does; the
// option builders then give exactly what the profile naming the source's side gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/core/FrameSizeQuestion.h"
#include "app/core/OptionBuilder.h"
#include "app/core/ProfileParams.h"

using namespace vek;

namespace {

struct TLimitCase {
    const char* Name;
    bool Title;
    const char* Zoom;
    const char* Hostile;    // the size text in the settings
    const char* Equivalent; // the text with the source's side where the hostile one is
};

void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Hostile; }

// The source: 720 x 576 shown at 16:9, as a file and as a DVD title.
TOutputOptions Build(const TLimitCase& c, const std::string& size, int& asked)
{
    TProfileParams profile;
    profile.Format = "mp4";
    profile.VideoEncoder = "mpeg4";
    profile.VideoSize = size;
    TlvFilesRecord row;
    row.ZoomMode = c.Zoom;
    TOutputOptions out;
    TInputOptions in;
    TFixedFrameSizeAnswer question(true);
    if (c.Title) {
        TDVDTitleInfo title{};
        title.Width = 720;
        title.Height = 576;
        title.AspectRatio = 3;
        BuildOptionsForTitle(row, profile, out, title, in, question);
    } else {
        TSourceVideo source;
        source.VideoStreamCount = 1;
        source.Width = 720;
        source.Height = 576;
        source.BitRate = 4000000;
        source.DisplayAspect = 16.0 / 9.0;
        BuildOptionsForFile(row, profile, out, source, in, question);
    }
    asked = question.AskCount();
    return out;
}

class ProfileFrameSizeLimits : public testing::TestWithParam<TLimitCase> {};

TEST_P(ProfileFrameSizeLimits, SideNoEncoderTakesIsTheSourcesSide)
{
    const TLimitCase& c = GetParam();
    int askedHostile = -1;
    int askedEquivalent = -1;
    const TOutputOptions hostile = Build(c, c.Hostile, askedHostile);
    const TOutputOptions expected = Build(c, c.Equivalent, askedEquivalent);
    EXPECT_EQ(hostile.FrameSize, expected.FrameSize);
    EXPECT_EQ(hostile.AspectRatio, expected.AspectRatio);
    EXPECT_EQ(hostile.VideoFilters, expected.VideoFilters);
    EXPECT_EQ(hostile.CropTop, expected.CropTop);
    EXPECT_EQ(hostile.CropBottom, expected.CropBottom);
    EXPECT_EQ(hostile.CropLeft, expected.CropLeft);
    EXPECT_EQ(hostile.CropRight, expected.CropRight);
    EXPECT_EQ(askedHostile, 0);
    EXPECT_EQ(askedEquivalent, 0);
    // The size given is one an encoder takes: never negative, never beyond the largest side.
    EXPECT_EQ(hostile.FrameSize.find('-'), std::string::npos) << hostile.FrameSize;
    EXPECT_EQ(hostile.VideoFilters.find('-'), std::string::npos) << hostile.VideoFilters;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProfileFrameSizeLimits,
    testing::Values(
        TLimitCase{"FileFullNegativeWidth", false, "full", "-640x480", "720x480"},
        TLimitCase{"FileLboxNegativeHeight", false, "lbox", "640x-2", "640x576"},
        TLimitCase{"FileCenterLargestInt", false, "center", "2147483647x2147483647", "720x576"},
        TLimitCase{"FilePanBeyondLargestSide", false, "pan", "16386x480", "720x480"},
        TLimitCase{"FileLboxBothNegative", false, "lbox", "-4x-4", "720x576"},
        TLimitCase{"TitleLboxSmallestInt", true, "lbox", "-2147483648x-2147483648", "720x576"},
        TLimitCase{"TitleFullHugeWidth", true, "full", "99999x240", "720x240"},
        TLimitCase{"TitlePanNegativeHeight", true, "pan", "352x-288", "352x576"}),
    [](const testing::TestParamInfo<TLimitCase>& info) { return std::string(info.param.Name); });

TEST(ProfileFrameSizeLimits, LargestSideIsKept)
{
    const TLimitCase c{"", false, "full", "16384x16384", ""};
    int asked = -1;
    const TOutputOptions out = Build(c, c.Hostile, asked);
    EXPECT_EQ(out.FrameSize, "16384x16384");
    // Full Screen shows the source's shape whatever the frame's size.
    const TLimitCase plain{"", false, "full", "320x240", ""};
    int plainAsked = -1;
    EXPECT_EQ(out.AspectRatio, Build(plain, plain.Hostile, plainAsked).AspectRatio);
    EXPECT_EQ(asked, 0);
}

} // namespace
