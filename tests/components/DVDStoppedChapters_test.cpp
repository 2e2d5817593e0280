// A DVD title ripped only in part (stopped at a known picture): the title's chapter marks end
// where the ripped content ends, and the file's own lengths (read from its boxes or elements)
// are those of what it holds, not of the whole title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"
#include "tests/engine/ContainerTimes.h"
#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr double Frame = 0.04; // PAL

class DVDStoppedChaptersTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        EngineTest::SetUp();
        ASSERT_TRUE(vek::LoadDVDPlugIn(vek::ProgramFolder() + "LibAV", "")) << vek::DVDPlugInLastError();
        E().Verbose = 0;
    }

    TTempDir dir_{"vekdvdstop"};
};

// Title 1 is 3 s with chapters at 0, 1 and 2 s; the rip stops at picture 40 (1.6 s).
TEST_P(DVDStoppedChaptersTest, ChaptersEndWithTheRippedContent)
{
    char name[2048];
    std::snprintf(name, sizeof name, vek::DVDInputNameFormat, SharedTestDvd().Folder.string().c_str(), 1, 0, 99, 0xC0,
                  0, 2, 0);
    ASSERT_TRUE(E().OpenInputFile(name)) << E().LastError;
    E().SetOption("s", "176x144");
    E().SetOption("vcodec", "mpeg4");
    E().SetOption("acodec", std::string(GetParam()) == "mkv" ? "mp2" : "aac");
    const fs::path output = dir_.Path() / (std::string("title.") + GetParam());
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    int pictures = 0;
    E().OnCustomHook = [&](vek::TObject*, vek::TBitmap*, int, std::int64_t, bool& update, bool&) {
        update = false;
        if (++pictures == 40) {
            E().Stop(false);
        }
    };
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    ASSERT_FALSE(E().Finished);

    const TDecoded held = DecodeAll(output);
    ASSERT_TRUE(held.Streams.count(AVMEDIA_TYPE_VIDEO) && held.Streams.count(AVMEDIA_TYPE_AUDIO));
    const double content =
        std::max(held.Streams.at(AVMEDIA_TYPE_VIDEO).EndTime, held.Streams.at(AVMEDIA_TYPE_AUDIO).EndTime);
    EXPECT_LT(content, 2.0);

    const TContainerTimes times = ReadContainerTimes(output);
    EXPECT_NEAR(times.Movie, content, Frame);
    for (const TTrackTimes& track : times.Tracks) {
        EXPECT_LE(track.Track, content + Frame) << track.Handler;
    }
    ASSERT_EQ(times.Chapters.size(), 2u);
    EXPECT_NEAR(times.Chapters[0].Start, 0.0, 0.001);
    EXPECT_NEAR(times.Chapters[1].Start, 1.0, 0.001);
    EXPECT_NEAR(times.Chapters[1].End, content, Frame);
}

INSTANTIATE_TEST_SUITE_P(Containers, DVDStoppedChaptersTest, ::testing::Values("mp4", "mkv"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace vektest
