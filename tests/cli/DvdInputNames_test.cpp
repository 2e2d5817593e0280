// "opendvd:" names in the commands that open inputs, as "titles" and "rip" print and use them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Each test here runs only where the DVD tools are found; otherwise SetUp skips it before the test
// body runs.
class DvdInputNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty result means every tool is present, and a non-empty one is the reason shown
        // with the skip.
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    // Title 1 of the shared disc: 3 s, the English track, no subtitle.
    static std::string TitleOne()
    {
        // The disc folder follows "opendvd:" and the title's choices follow "|"; quoting keeps the
        // whole name as one argument.
        return Quoted("opendvd:" + SharedTestDvd().Folder.string() +
                      "|Title=1,FromChapter=0,ToChapter=99,AudioID=192,SubtitleID=0,AudioChannels=2,Deinterlace=0");
    }

    TTempDir dir_{"vekclidvdname"};
};

TEST_F(DvdInputNamesTest, ProbeDescribesTheTitle)
{
    // The "opendvd:" name must open as a title, not be taken for an address whose scheme the media
    // library lacks.
    const TCliRun run = RunVekrip("probe " + TitleOne());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("mpeg2video"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("720x576"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("Unsupported network protocol"), std::string::npos) << run.Output;
}

TEST_F(DvdInputNamesTest, TranscodeConvertsTheTitle)
{
    const fs::path output = dir_ / "title1.mkv";
    const TCliRun run =
        RunVekrip("transcode -i " + TitleOne() + " -s 176x144 -vcodec mpeg4 -acodec mp2 " + Quoted(output.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_NE(probe.First("video"), nullptr);
    // The title lasts 3 s, so 75 video packets is 25 per second, with 3 either way allowed.
    EXPECT_NEAR(static_cast<double>(probe.First("video")->PacketCount), 75, 3);
    // Only the track chosen by AudioID is carried, so exactly one audio stream is expected.
    EXPECT_EQ(probe.CountOf("audio"), 1);
}

} // namespace
} // namespace vektest
