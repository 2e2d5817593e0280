// What the plug-in says a title's pictures are, from the display flags of frames sampled
// across it: film with soft pulldown, video, or sections of both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"

namespace {

class DvdVideoKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingNtscDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(DVDInitialize(""), 1) << DVDGetLastError();
    }

    static TDVDTitleInfo Title(const std::string& path, int index)
    {
        TDVDTitleInfo info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_GT(DVDEnumTitle(path.c_str()), index) << DVDGetLastError();
        EXPECT_EQ(DVDGetTitle(index, &info), 1) << DVDGetLastError();
        return info;
    }
};

TEST_F(DvdVideoKind, NtscTitlesAreToldApartByTheirFramesFlags)
{
    const std::string disc = vektest::SharedNtscTestDvd().Folder.string();
    struct TCase {
        int Index;
        int Kind;
        bool Repeats; // about every other sampled frame repeats a field
    };
    for (const TCase& c : {TCase{0, DVD_VIDEO_FILM, true}, TCase{1, DVD_VIDEO_VIDEO, false},
                           TCase{2, DVD_VIDEO_MIXED, true}}) {
        SCOPED_TRACE("title " + std::to_string(c.Index + 1));
        const TDVDTitleInfo info = Title(disc, c.Index);
        EXPECT_EQ(info.FrameRate, 29970);
        EXPECT_EQ(info.Height, 480);
        EXPECT_EQ(info.VideoKind, c.Kind);
        EXPECT_GE(info.ScannedFrames, 24);
        if (c.Kind == DVD_VIDEO_FILM) {
            // 3:2: half of the frames repeat a field (a sample may start or end mid-pattern).
            EXPECT_NEAR(info.RepeatedFrames * 2.0 / info.ScannedFrames, 1.0, 0.1)
                << info.RepeatedFrames << " of " << info.ScannedFrames;
        } else if (c.Repeats) {
            EXPECT_GT(info.RepeatedFrames, 0);
            EXPECT_LT(info.RepeatedFrames * 2, info.ScannedFrames);
        } else {
            EXPECT_EQ(info.RepeatedFrames, 0);
        }
        EXPECT_EQ(info.Reserved[0], 0);
    }
}

// PAL frames are shown as coded: nothing is sampled.
TEST_F(DvdVideoKind, PalTitlesAreNotSampled)
{
    const TDVDTitleInfo info = Title(vektest::SharedTestDvd().Folder.string(), 0);
    EXPECT_EQ(info.FrameRate, 25000);
    EXPECT_EQ(info.VideoKind, DVD_VIDEO_UNKNOWN);
    EXPECT_EQ(info.ScannedFrames, 0);
}

} // namespace
